import './styles.css';
import { startApp } from './entry';

const container = document.getElementById('root');
if (!container) throw new Error('page has no #root element');
startApp(container);
