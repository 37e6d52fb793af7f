#include <iostream>

#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_def.h"

int main() {
  KOVAStreamFormatter out(std::cout);
  out.line("A quarter turn about z takes x to ", KOVAMorph3D({0, 0, 1}, Gk_Def::KOVAPI / 2).mapPoint({1, 0, 0}));
}
