#include "conio/data/devices.h"

#include <algorithm>

#include "conio/base/ascii_case.h"

namespace conio {
namespace {

constexpr Device DEVICES[] = {
    {"KYBD", DeviceOpen::kKeyboard},      {"SCRN", DeviceOpen::kBadFileMode},
    {"CONS", DeviceOpen::kBadFileMode},   {"COM1", DeviceOpen::kSerialPort, 1},
    {"COM2", DeviceOpen::kSerialPort, 2}, {"LPT1", DeviceOpen::kBadFileMode},
    {"LPT2", DeviceOpen::kBadFileMode},   {"LPT3", DeviceOpen::kBadFileMode},
    {"PIPE", DeviceOpen::kUnavailable},
};

}  // namespace

const Device* SelectDevice(std::string_view name) {
  if (name.size() < DEVICE_NAME_LENGTH || name[DEVICE_NAME_LENGTH - 1] != ':') return nullptr;
  const std::string_view stem = name.substr(0, DEVICE_NAME_LENGTH - 1);
  for (const Device& device : DEVICES) {
    if (std::equal(stem.begin(), stem.end(), device.name.begin(), device.name.end(),
                   [](char typed, char own) { return UpperLetter(typed) == own; })) {
      return &device;
    }
  }
  return nullptr;
}

}  // namespace conio
