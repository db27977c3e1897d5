#ifndef VELQORA_CARRIERS_MT32_DRIVER_H_
#define VELQORA_CARRIERS_MT32_DRIVER_H_

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// The set-up that the MT-32 driver of the earliest SCI0 games (MT32.DRV)
// sends from its own data, as those games have no patch resource. The
// driver's size tells its layout: 1747, 1759 and 1773 bytes keep the texts
// at 0x59 and no timbres; 2771 bytes keep the texts at 0x29 and patches 1-48
// further on. The data sets: the "before" text to the display, patches 1-48
// where the driver has them, then the "after" text. A driver of another size
// gives no messages and a damage.
carried_messages mt32_driver_messages(byte_span driver);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MT32_DRIVER_H_
