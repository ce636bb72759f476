#pragma once
// The named devices a data-file name can select instead of a disk file.

#include <cstddef>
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

// The length of a device name with its colon; a serial port's options follow.
inline constexpr std::size_t DEVICE_NAME_LENGTH = 5;

// The device a name selects: the name has at least five characters, the
// fifth a colon, and the first four, in either case, are a device's name.
// Nothing when the name is a disk name.
const Device* SelectDevice(std::string_view name);

}  // namespace conio
