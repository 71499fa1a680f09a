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
      <div className="page-inner notice">
        <CircleAlert size={26} color="var(--fg-3)" />
        <h1 className="notice-title">{missing ? 'Nothing here' : 'This page failed'}</h1>
        <div className="sub mono notice-what">{missing ? pathname : errorText(error)}</div>
        <button type="button" className="btn primary notice-act" onClick={() => void navigate('/')}>
          Go home
        </button>
      </div>
    </div>
  );
}
