/*
 * Matches the start of a data-file name against a constant table and cuts out the text behind the
 * colon.
 */
#include "conio/data/devices.h"

#include <algorithm>
#include <cstddef>

#include "conio/base/ascii_case.h"

namespace conio {
namespace {

// Names here must be upper case, since only the typed side is folded when compared.
constexpr Device DEVICES[] = {
    {"KYBD", DeviceOpen::kKeyboard},      {"SCRN", DeviceOpen::kBadFileMode},
    {"CONS", DeviceOpen::kBadFileMode},   {"COM1", DeviceOpen::kSerialPort, 1},
    {"COM2", DeviceOpen::kSerialPort, 2}, {"LPT1", DeviceOpen::kBadFileMode},
    {"LPT2", DeviceOpen::kBadFileMode},   {"LPT3", DeviceOpen::kBadFileMode},
    {"PIPE", DeviceOpen::kUnavailable},
};

}  // namespace

const Device* SelectDevice(std::string_view name) {
  for (const Device& device : DEVICES) {
    const std::size_t length = device.name.size();
    const std::string_view stem = name.substr(0, length);
    // The size test guards name[length]; a bare "COM1" fails it and counts as a disk name.
    if (name.size() > length && name[length] == ':' &&
        std::equal(stem.begin(), stem.end(), device.name.begin(), device.name.end(),
                   [](char typed, char own) { return UpperLetter(typed) == own; })) {
      return &device;
    }
  }
  return nullptr;
}

// The name must have matched this device in SelectDevice: "com1:96" gives "96", "COM1:" an empty
// view.
std::string_view OptionsAfterDevice(const Device& device, std::string_view name) {
  return name.substr(device.name.size() + 1);
}

}  // namespace conio
