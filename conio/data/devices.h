#pragma once
// The named devices a data-file name can select instead of a disk file.

#include <string_view>

namespace conio {

enum class DeviceOpen {
  kKeyboard,     // opens; its end-of-file test is refused
  kSerialPort,   // opens the host's port, the options after the colon applied
  kBadFileMode,  // an output device
  kUnavailable,
};

struct Device {
  std::string_view name;
  DeviceOpen open;
  int port = 0;  // the host's serial port, 1 or 2
};

// The device a name selects: the name starts with a device's name, its
// letters in either case, and a colon follows. Nothing when the name is a
// disk name.
const Device* SelectDevice(std::string_view name);

// The rest of a name after the device's name and its colon, where a serial
// port's options are given.
std::string_view OptionsAfterDevice(const Device& device, std::string_view name);

}  // namespace conio
