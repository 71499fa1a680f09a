import { Moon, Plus, Search, Settings, Sun } from 'lucide-react';
import { NavLink, useNavigate } from 'react-router';
import { keyCap } from '../lib/keys/keyCaps';
import { setPref } from '../lib/stores/prefs';
import { logoUrl } from '../lib/view/logo';
import { useShownTheme } from '../lib/view/theme';

interface TitleBarProps {
  badge: number;
  live: number;
  onSearch: () => void;
}

const navClass =
  (base: string) =>
  ({ isActive }: { isActive: boolean }) =>
    isActive ? `${base} active` : base;

export function TitleBar({ badge, live, onSearch }: TitleBarProps) {
  const navigate = useNavigate();
  const light = useShownTheme() === 'light';

  return (
    <header className="titlebar titlebar-row">
      <div className="brand">
        <img src={logoUrl} alt="" aria-hidden="true" width={24} height={24} className="brand-logo" />
        <span className="brand-name">Vorn</span>
        <span className="faint brand-beta">beta</span>
      </div>
      <NavLink to="/projects" className={navClass('nav-pill')}>
        Projects
      </NavLink>
      <NavLink to="/sessions" className={navClass('nav-pill')}>
        Sessions
        {badge > 0 && <span className="tag tone-wait nav-badge">{badge}</span>}
      </NavLink>
      <button type="button" className="icon-btn tone-brand" title="New session" onClick={() => navigate('/')}>
        <Plus size={17} strokeWidth={2.4} />
      </button>
      <div className="grow" />
      {/* Left of the search, which then stays where it is when the count comes and goes. */}
      {live > 0 && (
        <button
          type="button"
          className="livepod"
          data-on=""
          title="Running agents"
          onClick={() => navigate('/sessions')}
        >
          <span className="pulse" />
          {live} live
        </button>
      )}
      <button type="button" className="navsearch" title="Search everything" onClick={onSearch}>
        <Search size={14} />
        <span>Search</span>
        <kbd>{keyCap('K')}</kbd>
      </button>
      <div className="titlebar-sep" />
      <button
        type="button"
        className="icon-btn"
        title={light ? 'Dark theme' : 'Light theme'}
        onClick={() => setPref('theme', light ? 'dark' : 'light')}
      >
        {light ? <Moon size={15} /> : <Sun size={15} />}
      </button>
      <NavLink to="/settings" className={navClass('icon-btn')} title={`Settings — ${keyCap(',')}`}>
        <Settings size={16} />
      </NavLink>
    </header>
  );
}
