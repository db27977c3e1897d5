#ifndef VELQORA_WRITERS_INS_H_
#define VELQORA_WRITERS_INS_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// The instrument definition file (".INS"): one patch names list of 128
// entries titled "<title> Patch Bank" and one instrument of the same name
// that uses it for all banks. A raw dump's names are its classic reading
// (the bank's `classic_patches`); every other input's are the device's.
// Every line ends in CR LF, on every platform, as
// sequencers expect. Names and title are written as they stand, trailing
// spaces included.
std::string write_instrument_definition(const bank& names);

// The fuller definition: the same, plus the rhythm key names as the note
// list "<title> Drum Names" and a second instrument "<title> Drums" for the
// rhythm part; each instrument line has a numbered twin (Patch[0]= beside
// Patch[*]=) for readers that take only digits in brackets, and an empty
// patch name shows a placeholder. The names are the device's, whatever the
// input.
std::string write_drum_definition(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_INS_H_
