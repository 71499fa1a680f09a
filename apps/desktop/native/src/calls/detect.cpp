#include "detect_calls.h"

#include "answer.h"
#include "detect_probe.h"
#include "detect_records.h"

namespace vorn {

void detect_tools_call(desk::AppHandle&, desk::Invoke& call) { answer(call, detected_tools()); }

void detect_agents_call(desk::AppHandle&, desk::Invoke& call) { answer(call, detected_agents()); }

void default_shell_call(desk::AppHandle&, desk::Invoke& call) { answer(call, default_shell()); }

}  // namespace vorn
