/*
 * Answers the detection commands straight from the probes, ignoring the app handle and any
 * arguments the call carries.
 */
#include "calls/detect.h"

#include "calls/answer.h"
#include "detect/probe.h"
#include "detect/records.h"

namespace vorn {

void detect_tools_call(desk::AppHandle&, desk::Invoke& call) { answer(call, detected_tools()); }

void detect_agents_call(desk::AppHandle&, desk::Invoke& call) { answer(call, detected_agents()); }

void default_shell_call(desk::AppHandle&, desk::Invoke& call) { answer(call, default_shell()); }

}  // namespace vorn
