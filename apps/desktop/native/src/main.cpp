#include "app/lifecycle.h"

int main() { vorn::run(); }
