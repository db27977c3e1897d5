/*
 * Turns the directives of a game script into the files of a game folder. Directives arrive one at
 * a time and are sorted by kind into patch 1, the driver, the sounds or the folder's options, with
 * a flag remembering whether content currently belongs to the driver or the patch. The generation
 * fixed at the start decides which packing methods are accepted, and these checks let the later
 * build step look up method numbers without testing them again. Finishing makes the patch bytes,
 * checks options that depend on each other, lists the resources, writes the volumes and then
 * applies the folder edits.
 */
#include "sci_game_script.h"

#include <algorithm>

#include "sci_pack.h"

namespace velqora::dump_builder {
namespace {

// Directives that come once, and those of them that place or describe patch
// 1 in a volume.
constexpr std::string_view single_directives[] = {
    "patch-method",  "patch-volume", "method-number",
    "declared-size", "map-offset",   "map-volume",
    "filler",        "names",        "sounds"};
// Counts the leading entries of single_directives that finish rejects when patch 1 is in no
// volume. The list's order matters: a new directive of that sort goes among the first entries and
// raises this count, while filler, names and sounds stay behind them.
constexpr std::size_t volume_directive_count = 6;

// These kinds go to add_content, which picks patch 1 or the driver. A kind missing here falls
// through to set_folder_option and is refused there unless that knows it.
constexpr std::string_view content_directives[] = {
    "after-text", "before-text", "goodbye-text",    "settings", "patches",
    "timbres",    "rhythm",      "partial-reserve", "tables",   "stream",
    "stream-dt1", "stream-dat",  "program-map"};

// The view method a game of the generation shows: what makes a reader that
// judges the meaning of method 1 and 2 by the views judge right.
sci_compression view_method(sci_generation g) {
  // The range tests depend on the order of the sci_generation enumerators. LZW1 is what remains
  // for the generations between sci01 and sci11.
  if (g <= sci_generation::sci01) return sci_compression::lzw;
  if (g == sci_generation::sci11) return sci_compression::dcl_implode;
  if (g >= sci_generation::sci2) return sci_compression::stac_lzs;
  return sci_compression::lzw1;
}

// Bytes standing for a view: a header, then runs that compress.
// The sound layout a game of the generation uses.
sound_layout generation_layout(sci_generation g) {
  return g == sci_generation::sci0 ? sound_layout::sci0 : sound_layout::tracks;
}

// Each value repeats 8 times and the values wrap at 16. For view 3 the runs are 3, 4, 5 and so on;
// at i = 104 the value is (13 + 3) % 16 = 0. The number shifts the pattern, so neighbouring views
// differ beyond their text too.
bytes view_content(unsigned number) {
  bytes out = padded_text("view " + std::to_string(number), 16);
  for (unsigned i = 0; i < 240; ++i) {
    out.push_back(static_cast<std::uint8_t>((i / 8 + number) % 16));
  }
  return out;
}

// The limit is inclusive, and `value` is meant for use only after a true return. The directive
// must have an argument at `at`, since it is indexed directly.
bool number_argument(const directive& d, std::size_t at, std::uint32_t most,
                     std::uint32_t& value, std::string& error) {
  if (!parse_number(d.arguments[at], value) || value > most) {
    return fail_at(d.line,
                   d.kind + " needs a number up to " + std::to_string(most),
                   error);
  }
  return true;
}

}  // namespace

std::optional<game_script> game_script::open(const directive& game,
                                             std::string& error) {
  const auto generation = generation_named(game.arguments[0]);
  if (!generation) {
    fail_at(game.line,
            "unknown generation " + game.arguments[0] +
                " (sci0, sci01, sci1-early, sci1-middle, kq5-fmtowns, "
                "sci1-late, sci11, sci2, sci21)",
            error);
    return std::nullopt;
  }
  game_script script;
  // Kept for faults that belong to no single later directive: finish puts this line on errors from
  // writing the volumes.
  script.line_ = game.line;
  script.generation_ = *generation;
  return script;
}

bool game_script::add(const directive& d, std::string& error) {
  if (std::ranges::find(single_directives, d.kind) !=
      std::end(single_directives)) {
    if (given_.contains(d.kind)) {
      return fail_at(d.line, d.kind + " given twice", error);
    }
    // The line is stored, not just the fact, so that finish can point at a directive whose
    // conflict shows only once the whole script is read. It is recorded before the directive is
    // handled.
    given_[d.kind] = d.line;
  }
  if (d.kind == "sierra" || d.kind == "layout") {
    if (!std::holds_alternative<std::monostate>(patch_)) {
      return fail_at(d.line, "patch 1 given twice", error);
    }
    // Opening patch 1 takes content back from the driver: after mt32drv, timbres go to the driver;
    // after a following sierra, they go to the patch.
    in_driver_ = false;
    if (d.kind == "layout" && d.arguments[0] == "gm") {
      patch_ = gm_patch_script::open(d);
      return true;
    }
    // A classic layout is opened as a sierra directive with the argument no-header, so both forms
    // share one parser and one patch type.
    directive classic = d;
    if (d.kind == "layout") {
      if (d.arguments[0] != "classic") {
        return fail_at(d.line, "layout needs classic or gm", error);
      }
      if (d.length) {
        return fail_at(d.line, "length= goes with layout gm", error);
      }
      classic.arguments = {"no-header"};
    }
    auto resource = sierra_script::open(classic, error);
    if (!resource) return false;
    patch_ = std::move(*resource);
    return true;
  }
  // Tested before the content kinds, so sound content reaches the latest sound even while the
  // driver section is open. It leaves in_driver_ alone.
  if (d.kind == "sound" || is_sound_content(d)) return add_sound(d, error);
  if (d.kind == "sounds") return set_filler_sounds(d, error);
  if (d.kind == "mt32drv") {
    if (driver_) return fail_at(d.line, "mt32drv given twice", error);
    driver_ = mt32_driver_script::open(d, error);
    in_driver_ = true;
    return driver_.has_value();
  }
  if (is_loose(d) || std::ranges::find(content_directives, d.kind) !=
                         std::end(content_directives)) {
    return add_content(d, error);
  }
  return set_folder_option(d, error);
}

bool game_script::add_sound(const directive& d, std::string& error) {
  if (d.kind != "sound") {
    if (sounds_.empty()) {
      return fail_at(d.line, d.kind + " needs a sound first", error);
    }
    return sounds_.back().add(d, error);
  }
  auto sound = sound_script::open(d, generation_layout(generation_),
                                  view_method(generation_), error);
  if (!sound) return false;
  // Type 4 is the sound type. resources dereferences this same lookup unchecked, so a method
  // without a number has to be refused here.
  if (!method_number(generation_, sound->method(), 4)) {
    return fail_at(d.line, "a game of this generation cannot store a sound so",
                   error);
  }
  sounds_.push_back(std::move(*sound));
  return true;
}

// Starts from the generation's own layout and method, lets the options replace them, and stores
// the result only once everything has passed. Without `first`, the starting number stays open,
// because sounds given later in the script can still raise it.
bool game_script::set_filler_sounds(const directive& d, std::string& error) {
  filler_songs songs;
  songs.layout = generation_layout(generation_);
  songs.method = view_method(generation_);
  std::uint32_t value = 0;
  if (!number_argument(d, 0, 2000, value, error)) return false;
  songs.count = value;
  if (const auto first = d.options.find("first"); first != d.options.end()) {
    if (!parse_number(first->second, value) || value > 0xFFFF) {
      return fail_at(d.line, "first needs a sound number", error);
    }
    songs.first = value;
  }
  if (const auto layout = d.options.find("layout"); layout != d.options.end()) {
    const auto named = sound_layout_named(layout->second);
    if (!named) {
      return fail_at(d.line, "layout needs sci0, sci0-early or tracks", error);
    }
    songs.layout = *named;
  }
  if (const auto method = d.options.find("method"); method != d.options.end()) {
    const auto named = compression_named(method->second);
    if (!named || !method_number(generation_, *named, 4)) {
      return fail_at(d.line, "no such sound method in this generation", error);
    }
    songs.method = *named;
  }
  filler_sounds_ = songs;
  return true;
}

bool game_script::add_content(const directive& d, std::string& error) {
  if (in_driver_) {
    if (is_loose(d)) {
      return fail_at(d.line, d.kind + " does not belong in an MT32.DRV", error);
    }
    return driver_->add(d, error);
  }
  // Content before any sierra or layout starts a classic patch 1 by itself. A sierra or layout
  // after that is then refused as a second patch.
  if (std::holds_alternative<std::monostate>(patch_)) {
    directive classic = d;
    classic.arguments = {"no-header"};
    patch_ = *sierra_script::open(classic, error);
  }
  if (auto* gm = std::get_if<gm_patch_script>(&patch_)) {
    if (!is_loose(d)) return gm->add(d, error);
    gm->add_bytes(loose_bytes(d));
    return true;
  }
  auto& classic = std::get<sierra_script>(patch_);
  if (!is_loose(d)) return classic.add(d, error);
  classic.add_bytes(loose_bytes(d));
  return true;
}

bytes game_script::pack(const packing& how,
                        std::span<const std::uint8_t> content) {
  // Only DCL has settings to pass on. Callers that give just a method get the defaults of packing,
  // so DCL views and sounds use binary literals and a 4 KiB window.
  if (how.method == sci_compression::dcl_implode) {
    return sci_pack_dcl(content, {how.ascii, how.dictionary});
  }
  return sci_pack(how.method, content);
}

bool game_script::set_method(const directive& d, std::string& error) {
  const auto method = compression_named(d.arguments[0]);
  if (!method) {
    return fail_at(d.line,
                   "unknown method " + d.arguments[0] +
                       " (stored, lzw, huffman, lzw1, dcl, stac)",
                   error);
  }
  // Type 9 is the patch type. The check is needed even when method-number replaces the number,
  // since resources looks up the regular one in any case.
  if (!method_number(generation_, *method, 9)) {
    return fail_at(d.line,
                   "a game of this generation cannot store a resource with " +
                       d.arguments[0],
                   error);
  }
  patch_packing_.method = *method;
  patch_packing_.ascii = d.options.contains("ascii");
  const auto dictionary = d.options.find("dict");
  if (dictionary != d.options.end()) {
    std::uint32_t bits = 0;
    // The value is the count of low distance bits: dict=4 makes sci_pack_dcl use a window of 64 <<
    // 4 = 1024 bytes.
    if (!parse_number(dictionary->second, bits) || bits < 4 || bits > 6) {
      return fail_at(d.line, "dict needs 4, 5 or 6", error);
    }
    patch_packing_.dictionary = static_cast<std::uint8_t>(bits);
  }
  if (*method != sci_compression::dcl_implode &&
      (patch_packing_.ascii || dictionary != d.options.end())) {
    return fail_at(d.line, "ascii and dict go with dcl", error);
  }
  return true;
}

// Last stop of add's dispatch, so a kind nobody claimed is reported here. Edits of the finished
// files are passed on to edits_, which checks them itself.
bool game_script::set_folder_option(const directive& d, std::string& error) {
  std::uint32_t value = 0;
  if (d.kind == "patch-method") return set_method(d, error);
  if (folder_edits::handles(d.kind)) return edits_.add(d, error);
  if (d.kind == "patch-volume" || d.kind == "map-volume") {
    if (!number_argument(d, 0, last_volume(generation_), value, error)) {
      return false;
    }
    (d.kind == "patch-volume" ? patch_volume_ : map_volume_) = value;
  } else if (d.kind == "filler") {
    if (!number_argument(d, 0, 1000, value, error)) return false;
    filler_count_ = value;
    const auto method = d.options.find("method");
    if (method != d.options.end()) {
      filler_method_ = compression_named(method->second);
      // Views are type 0. Without a method option filler_method_ stays empty and resources uses
      // the generation's view method.
      if (!filler_method_ || !method_number(generation_, *filler_method_, 0)) {
        return fail_at(d.line, "no such view method in this generation", error);
      }
    }
  } else if (d.kind == "method-number") {
    // Any 16-bit number is taken, whether or not it matches the packing, so a script can make a
    // resource whose stored method disagrees with its data.
    if (!number_argument(d, 0, 0xFFFF, value, error)) return false;
    method_number_ = static_cast<std::uint16_t>(value);
  } else if (d.kind == "declared-size" || d.kind == "map-offset") {
    if (!number_argument(d, 0, 0xFFFFFFFF, value, error)) return false;
    (d.kind == "declared-size" ? declared_size_ : map_offset_) = value;
  } else if (d.kind == "game") {
    return fail_at(d.line, "game comes once, as the first directive", error);
  } else {
    return fail_at(d.line, d.kind + " does not belong in a game script", error);
  }
  return true;
}

// Having no patch is a success that leaves `out` empty; false comes only from a classic patch that
// cannot be finished.
bool game_script::patch_content(std::optional<bytes>& out,
                                std::string& error) const {
  if (const auto* gm = std::get_if<gm_patch_script>(&patch_)) {
    out = gm->finish();
  } else if (const auto* classic = std::get_if<sierra_script>(&patch_)) {
    out = classic->finish(error);
    if (!out) return false;
  }
  return true;
}

std::vector<sci_resource> game_script::resources(
    const std::optional<bytes>& patch) const {
  const bool patch_in_volume = patch && !edits_.external_only();
  const unsigned first = first_volume(generation_);
  const unsigned patch_volume = patch_volume_.value_or(first);
  std::vector<sci_resource> out;
  auto add_view = [&](unsigned number, unsigned volume) {
    const sci_compression method =
        filler_method_.value_or(view_method(generation_));
    const bytes content = view_content(number);
    sci_resource view;
    view.number = static_cast<std::uint16_t>(number);
    view.volume = volume;
    view.method = *method_number(generation_, method, 0);
    view.unpacked_size = static_cast<std::uint32_t>(content.size());
    view.data = pack({method}, content);
    out.push_back(std::move(view));
  };
  // Volumes below patch 1's each hold a view, as the volumes of a game do.
  for (unsigned v = std::min(first, patch_volume); v < patch_volume; ++v) {
    // Numbering from filler_count_ keeps these views clear of the fillers, which use 0 up to
    // filler_count_ - 1. With filler 5, a first volume of 1 and patch volume 3, volumes 1 and 2
    // get views 6 and 7, and volume 3 gets views 0 to 4.
    add_view(filler_count_ + v, v);
  }
  for (unsigned i = 0; i < filler_count_; ++i) add_view(i, patch_volume);
  auto add_sound = [&](std::uint16_t number, sci_compression method,
                       const bytes& content) {
    sci_resource sound;
    sound.type = 4;
    sound.number = number;
    sound.volume = patch_volume;
    sound.method = *method_number(generation_, method, 4);
    sound.unpacked_size = static_cast<std::uint32_t>(content.size());
    sound.data = pack({method}, content);
    out.push_back(std::move(sound));
  };
  if (patch_in_volume) {
    sci_resource resource;
    resource.type = 9;
    resource.number = 1;
    resource.volume = patch_volume;
    resource.method = method_number_.value_or(
        *method_number(generation_, patch_packing_.method, 9));
    // Changes only the size that is stated: a 100-byte patch with declared-size 200 is still
    // packed from its 100 bytes.
    resource.unpacked_size =
        declared_size_.value_or(static_cast<std::uint32_t>(patch->size()));
    resource.data = pack(patch_packing_, *patch);
    resource.map_offset = map_offset_;
    resource.map_volume = map_volume_;
    out.push_back(std::move(resource));
  }
  unsigned next_number = 1;
  for (const sound_script& sound : sounds_) {
    // Loose-only sounds count too, so filler sounds avoid their numbers. Sounds 5 and 9 make the
    // fillers start at 10; with no sounds they start at 1.
    next_number = std::max(next_number, sound.number() + 1u);
    if (!sound.loose_only()) {
      add_sound(sound.number(), sound.method(), sound.content());
    }
  }
  if (filler_sounds_) {
    const unsigned first = filler_sounds_->first.value_or(next_number);
    for (unsigned i = 0; i < filler_sounds_->count; ++i) {
      add_sound(static_cast<std::uint16_t>(first + i), filler_sounds_->method,
                filler_sound(first + i, filler_sounds_->layout));
    }
  }
  return out;
}

std::optional<game_files> game_script::finish(std::string& error) const {
  std::optional<bytes> patch;
  if (!patch_content(patch, error)) return std::nullopt;
  const bool patch_in_volume = patch && !edits_.external_only();
  for (std::size_t i = 0; i < volume_directive_count; ++i) {
    const auto given = given_.find(std::string(single_directives[i]));
    // Fails both when there is no patch 1 and when it exists in loose files only, as these
    // directives would then have nothing to act on.
    if (given != given_.end() && !patch_in_volume) {
      fail_at(given->second, given->first + " needs patch 1 in a volume",
              error);
      return std::nullopt;
    }
  }
  if (map_volume_ && generation_ == sci_generation::sci11) {
    // The lookup by at() cannot miss: add records the line before map_volume_ can be set.
    fail_at(given_.at("map-volume"), "an SCI1.1 map names no volume", error);
    return std::nullopt;
  }
  const auto placed = resources(patch);
  auto written = write_resource_files(generation_, placed, error);
  if (!written) {
    error = line_fault(line_, error);
    return std::nullopt;
  }
  game_files files = std::move(*written);
  // Added before the edits run, so they see the driver among the files. The loose sounds come
  // after them, are left as made, and replace a file of the same name.
  if (driver_) files["MT32.DRV"] = driver_->finish();
  if (!edits_.apply(files, patch, error)) return std::nullopt;
  for (const sound_script& sound : sounds_) {
    if (!sound.loose_file().empty()) {
      files[sound.loose_file()] = sound_file(sound.content());
    }
  }
  return files;
}

}  // namespace velqora::dump_builder
