import { ArrowRight, Check } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { DefaultsStep } from '../components/onboarding/DefaultsStep';
import { MachineStep } from '../components/onboarding/MachineStep';
import { ProjectStep } from '../components/onboarding/ProjectStep';
import { WelcomeStep } from '../components/onboarding/WelcomeStep';
import { ParticleField } from '../components/ParticleField';
import { useDetection } from '../lib/agents/detection';
import { pickProject } from '../lib/stores/pickProject';
import { setPref } from '../lib/stores/prefs';
import { useProjects } from '../lib/stores/projects';

const steps = ['Welcome', 'Your machine', 'First project', 'Defaults'] as const;

// Enter on a focused control is that control's own key; only Enter elsewhere moves to the next step.
const CONTROLS = 'button, input, textarea, select, a[href], [role="button"], [role="radio"], [contenteditable="true"]';
const onControl = (target: EventTarget | null) => target instanceof Element && target.closest(CONTROLS) !== null;
const LAST = steps.length - 1;

// The welcome flow shown instead of the app until the user finishes or skips it.
export function Onboarding({ onDone }: { onDone: () => void }) {
  const navigate = useNavigate();
  const projects = useProjects();
  const { agents, tools, detect } = useDetection();
  const [step, setStep] = useState(0);
  const [choosing, setChoosing] = useState(false);

  const finish = () => {
    setPref('onboarded', true);
    onDone();
    void navigate('/');
  };

  const choose = async () => {
    if (choosing) return;
    setChoosing(true);
    try {
      const project = await pickProject();
      if (project) setPref('lastProjectId', project.id);
    } catch {
      // Nothing is added and nothing is shown; the buttons come back.
    } finally {
      setChoosing(false);
    }
  };

  const latest = useRef({ step, finish });
  latest.current = { step, finish };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { step: current, finish: done } = latest.current;
      if (event.key === 'Escape') done();
      else if (event.key === 'Enter' && current < LAST && !onControl(event.target)) {
        event.preventDefault();
        setStep(current + 1);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div className="onb">
      <ParticleField />
      <div className="onb-inner">
        <nav className="onb-rail">
          {steps.map((name, index) => {
            const done = index < step;
            return (
              <button
                key={name}
                type="button"
                className={`onb-step${index === step ? ' on' : ''}${done ? ' done' : ''}`}
                aria-current={index === step ? 'step' : undefined}
                disabled={index > step}
                onClick={() => done && setStep(index)}
              >
                <span className="onb-dot">{done ? <Check size={11} strokeWidth={3} /> : index + 1}</span>
                {name}
              </button>
            );
          })}
        </nav>
        <div className="onb-card">
          {step === 0 && <WelcomeStep />}
          {step === 1 && <MachineStep agents={agents} tools={tools} onCheckAgain={detect} />}
          {step === 2 && <ProjectStep projects={projects} choosing={choosing} onChoose={() => void choose()} />}
          {step === 3 && <DefaultsStep agents={agents} />}
          <div className="onb-foot">
            <button type="button" className="btn ghost sm" onClick={finish}>
              {step === LAST ? 'Skip' : 'Skip setup'}
            </button>
            <span className="grow" />
            {step > 0 && (
              <button type="button" className="btn sm" onClick={() => setStep(step - 1)}>
                Back
              </button>
            )}
            {step < LAST ? (
              <button type="button" className="btn primary" onClick={() => setStep(step + 1)}>
                Continue <ArrowRight size={14} />
              </button>
            ) : (
              <button type="button" className="btn primary" onClick={finish}>
                Start working <ArrowRight size={14} />
              </button>
            )}
          </div>
        </div>
        <div className="onb-hint faint meta">
          <kbd>↵</kbd> continue · <kbd>esc</kbd> skip
        </div>
      </div>
    </div>
  );
}
