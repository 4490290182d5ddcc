/*
 * Makes the curve's field prime p or its order n the active modulus for the modular routines.
 */
#include "lib/domain_parameters.h"

#include "lib/modular_arithmetic.h"

namespace velmora {

void SelectFieldModulus() {
  SelectModulus(kDomainParameters.p);
}

void SelectOrderModulus() {
  SelectModulus(kDomainParameters.n);
}

}  // namespace velmora
