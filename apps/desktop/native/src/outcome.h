#pragma once
// The old name of desk::Result, kept only until the files that start child processes move over.
#include "desk/result.h"

namespace vorn {

template <class T>
using Outcome = desk::Result<T>;
using desk::Done;
using desk::Error;

}  // namespace vorn
