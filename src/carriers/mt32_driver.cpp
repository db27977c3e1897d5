#include "carriers/mt32_driver.h"

#include "carriers/dt1_upload.h"

namespace velqora {
namespace {

constexpr std::size_t text_size = 20;
// Past the three texts and the volume: reverb mode, the reverb SysEx and the
// reverb data, then the driver's code, then patches 1-48.
constexpr std::size_t patches_after_texts =
    3 * text_size + 2 + 1 + 11 + 33 + 2235;

}  // namespace

carried_messages mt32_driver_messages(byte_span driver) {
  carried_messages out;
  std::size_t at = 0;
  bool patches = false;
  switch (driver.size()) {
    case 1747:
    case 1759:
    case 1773:
      at = 0x59;
      break;
    case 2771:
      at = 0x29;
      patches = true;
      break;
    default:
      out.damage = carrier_damage{
          0, "an MT32.DRV of " + std::to_string(driver.size()) +
                 " bytes is none of the drivers that carry a set-up"};
      return out;
  }
  // Some drivers keep a zero word before the texts.
  if ((driver[at] | driver[at + 1]) == 0) at += 2;
  dt1_upload writer(driver, 0, out);
  const std::size_t before = at;
  const std::size_t after = at + text_size;
  writer.send(before, text_size, 0x20, 0x00, 0x00);
  if (patches) {
    const std::size_t first = at + patches_after_texts;
    writer.send(first, 256, 0x05, 0x00, 0x00);
    writer.send(first + 256, 128, 0x05, 0x02, 0x00);
  }
  writer.send(after, text_size, 0x20, 0x00, 0x00);
  return out;
}

}  // namespace velqora
