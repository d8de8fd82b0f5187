#include <iostream>

#include "fly.h"

int main(int argc, char* argv[]) { return ruv_fly::RunFly(argc, argv, std::cout, std::cerr); }
