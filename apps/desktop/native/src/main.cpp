#include "lifecycle.h"

int main() { vorn::run(); }
