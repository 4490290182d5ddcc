#pragma once

// Names for the object identifiers a user is likely to meet instead of
// velmora's, for messages that say what a file holds.

#include <cstdint>
#include <span>
#include <string>

namespace velmora::formats {

// "prime256v1 (P-256) (1.2.840.10045.3.1.7)", or the dotted form alone.
std::string DescribedIdentifier(std::span<const std::uint8_t> identifier);

}  // namespace velmora::formats
