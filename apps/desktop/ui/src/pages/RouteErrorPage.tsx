import { CircleAlert } from 'lucide-react';
import { isRouteErrorResponse, useLocation, useNavigate, useRouteError } from 'react-router';
import { errorText } from '../lib/bridge/errorText';

// Stands in for a page inside the frame: for an address no route matches, and for a page that
// failed while rendering, so the title bar, shortcuts and menus keep working around it.
export function RouteErrorPage() {
  const error = useRouteError();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const missing = error == null || (isRouteErrorResponse(error) && error.status === 404);

  return (
    <div className="page">
      <div className="page-inner" style={{ maxWidth: 560, textAlign: 'center', paddingTop: 120 }}>
        <CircleAlert size={26} color="var(--fg-3)" />
        <h1 style={{ marginTop: 16 }}>{missing ? 'Nothing here' : 'This page failed'}</h1>
        <div className="sub mono" style={{ overflowWrap: 'anywhere' }}>
          {missing ? pathname : errorText(error)}
        </div>
        <button type="button" className="btn primary" style={{ marginTop: 20 }} onClick={() => void navigate('/')}>
          Go home
        </button>
      </div>
    </div>
  );
}
