/*
 * Answers a command line that needs no window and exits with its code; otherwise runs the app.
 */
#include <iostream>

#include "app/command_line.h"
#include "app/lifecycle.h"

int main(int argc, char** argv) {
  if (auto answered = vorn::answer_command_line(std::vector<std::string>(argv, argv + argc), std::cout))
    return *answered;
  vorn::run();
}
