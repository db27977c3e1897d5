#ifndef VELQORA_WRITERS_MUSE_H_
#define VELQORA_WRITERS_MUSE_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A MusE instrument definition (".idf", UTF-8 XML, in MusE's instruments
// folder): the 128 programs in a patch group named after the title, a group
// of their own for the rhythm part's drum patch (so that drum tracks show a
// program name and the melodic menus do not list it), and a drum map of the
// rhythm key names for every program. No bank numbers: MusE then sends no
// bank select, which the MT-32 would ignore anyway.
std::string write_muse_instrument(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_MUSE_H_
