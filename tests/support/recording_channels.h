#ifndef VELQORA_TESTS_SUPPORT_RECORDING_CHANNELS_H_
#define VELQORA_TESTS_SUPPORT_RECORDING_CHANNELS_H_

#include "dump/recording_channels.h"

namespace velqora::testing {

using velqora::recording_channels;

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_RECORDING_CHANNELS_H_
