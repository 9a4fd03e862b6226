// Enumerations that schema accessors are typed with: declared with their 32-bit storage, so that
// any stored number is kept; the code that gives a value a meaning declares its enumerators.
#pragma once

#include <cstdint>

namespace DDPMasterDefs {
enum eDDVVersion : uint32_t;
enum eDiscDiameter : uint32_t;
enum eDiscEncryptionStatus : uint32_t;
enum eDiscLayerCount : uint32_t;
enum eDiscLayerDirection : uint32_t;
enum eDiscSide : uint32_t;
} // namespace DDPMasterDefs

namespace DravelCore {
enum SFType : uint32_t;
enum eApplication : uint32_t;
} // namespace DravelCore

namespace MenuCluster {
enum eClusterNavigationType : uint32_t;
} // namespace MenuCluster

namespace Stream {
enum eStreamClassType : uint32_t;
} // namespace Stream

enum eProjectType : uint32_t;
enum eSubProjectType : uint32_t;
