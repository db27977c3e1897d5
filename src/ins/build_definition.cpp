#include "ins/build_definition.h"

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/patch_list.h"
#include "dump/preset_timbres.h"
#include "ins/instrument_definition.h"

namespace velqora {

std::string build_instrument_definition(byte_span dump,
                                        std::string_view bank_title,
                                        output_channels& out) {
  const auto& presets = preset_timbres();
  patch_list patches = initial_patch_list(presets);
  const dump_survey survey = survey_dump(dump);
  report_survey(survey, out);
  const custom_timbre_catalog customs =
      catalog_custom_timbres(dump, survey, out);
  resolve_patch_list(dump, survey, presets, customs, patches, out);
  return write_instrument_definition(bank_title, patches, out);
}

}  // namespace velqora
