import { Moon, Plus, Search, Settings, Sun } from 'lucide-react';
import { NavLink, useNavigate } from 'react-router';
import { keyCap } from '../lib/keys/keyCaps';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { logoUrl } from '../lib/view/logo';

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
  const { theme } = usePrefs();
  const light = theme === 'light';

  return (
    <header className="titlebar" style={{ display: 'flex', alignItems: 'center', gap: 6, flexShrink: 0 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 9, padding: '0 10px 0 4px' }}>
        <img
          src={logoUrl}
          alt=""
          aria-hidden="true"
          width={24}
          height={24}
          style={{ filter: 'drop-shadow(0 2px 8px var(--brand-glow))' }}
        />
        <span
          style={{
            fontWeight: 700,
            fontSize: 15,
            letterSpacing: '-0.01em',
            background: 'var(--brand-gradient)',
            WebkitBackgroundClip: 'text',
            backgroundClip: 'text',
            color: 'transparent',
          }}
        >
          Vorn
        </span>
        <span
          className="faint"
          style={{
            fontSize: 10,
            letterSpacing: '0.07em',
            textTransform: 'uppercase',
            border: '1px solid var(--border)',
            borderRadius: 99,
            padding: '1.5px 8px',
          }}
        >
          beta
        </span>
      </div>
      <NavLink to="/projects" className={navClass('nav-pill')}>
        Projects
      </NavLink>
      <NavLink to="/sessions" className={navClass('nav-pill')}>
        Sessions
        {badge > 0 && (
          <span className="tag" style={{ color: 'var(--wait)', background: 'var(--wait-soft)', marginLeft: 2 }}>
            {badge}
          </span>
        )}
      </NavLink>
      <button
        type="button"
        className="icon-btn"
        title="New session"
        style={{ color: 'var(--brand)', background: 'var(--brand-soft)' }}
        onClick={() => navigate('/')}
      >
        <Plus size={17} strokeWidth={2.4} />
      </button>
      <div style={{ flex: 1 }} />
      <button type="button" className="navsearch" title="Search everything" onClick={onSearch}>
        <Search size={14} />
        <span>Search</span>
        <kbd>{keyCap('K')}</kbd>
      </button>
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
      <div style={{ width: 1, height: 20, background: 'var(--border)', margin: '0 4px' }} />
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
