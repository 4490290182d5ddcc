/*
 * Sets the active modulus of the shared modular arithmetic to the field prime p or the group order
 * n.
 */
#include "lib/group/domain_parameters.h"

#include "lib/field/modular_arithmetic.h"

namespace velmora {

void SelectFieldModulus() {
  SelectModulus(kDomainParameters.p);
}

void SelectOrderModulus() {
  SelectModulus(kDomainParameters.n);
}

}  // namespace velmora
