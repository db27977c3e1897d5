/*
 * Brings the sends of several tracks into time order. send_tally, stream_writer and send_merger
 * take the same calls, begin_send and then add_run for further runs of that send. The tally
 * gathers what sends_in_file_order needs to tell whether the tracks already follow one another in
 * time; the writer passes runs on as they come, while the merger stores them until write.
 */
#include "carriers/send_order.h"

#include <functional>
#include <queue>
#include <tuple>

namespace velqora {

void send_tally::begin_send(std::uint64_t tick, std::size_t, file_run first) {
  if (sends++ == 0) first_tick = tick;
  last_tick = tick;
  add_run(first);
}

// Empty runs are left out, as in send_merger::add_run, so the count matches what the merger
// stores.
void send_tally::add_run(file_run run) { runs += run.size > 0 ? 1 : 0; }

bool sends_in_file_order(const std::vector<send_tally>& tracks) {
  bool any = false;
  std::uint64_t last = 0;
  for (const send_tally& track : tracks) {
    if (track.sends == 0) continue;
    // Equal ticks are in order: after a track ending at 100, one starting at 100 passes and one
    // starting at 99 fails.
    if (any && track.first_tick < last) return false;
    any = true;
    last = track.last_tick;
  }
  return true;
}

void stream_writer::begin_send(std::uint64_t, std::size_t, file_run first) {
  add_run(first);
}

void stream_writer::add_run(file_run run) {
  out_.add_file_bytes(run.offset, run.size);
}

send_merger::send_merger(std::size_t tracks, std::size_t sends,
                         std::size_t runs) {
  track_starts_.reserve(tracks);
  sends_.reserve(sends);
  runs_.reserve(runs);
}

// A track without sends gets the same start as the next one, hence an empty range: two sends on
// track 1, then one on track 3, give starts 0, 2, 2.
void send_merger::begin_send(std::uint64_t tick, std::size_t track,
                             file_run first) {
  // Tracks are read in order, numbered from 1.
  while (track_starts_.size() < track) track_starts_.push_back(sends_.size());
  sends_.push_back({tick, runs_.size(), runs_.size()});
  add_run(first);
}

// Needs an earlier begin_send, because it extends the last send. That also keeps each send's runs
// adjacent in runs_.
void send_merger::add_run(file_run run) {
  if (run.size > 0) runs_.push_back(run);
  sends_.back().end_run = runs_.size();
}

void send_merger::write(stream_writer& out) const {
  auto track_end = [this](std::size_t t) {
    return t + 1 < track_starts_.size() ? track_starts_[t + 1] : sends_.size();
  };
  // Each track's sends are in time order, so a merge of the tracks' heads
  // orders them in n log k for k tracks.
  using head = std::tuple<std::uint64_t, std::size_t, std::size_t>;
  // std::greater puts the smallest tuple on top, so equal ticks go to the lower track, then to the
  // earlier send.
  std::priority_queue<head, std::vector<head>, std::greater<>> heads;
  for (std::size_t t = 0; t < track_starts_.size(); ++t) {
    const std::size_t at = track_starts_[t];
    if (at < track_end(t)) heads.emplace(sends_[at].tick, t, at);
  }
  while (!heads.empty()) {
    const auto [tick, t, at] = heads.top();
    heads.pop();
    for (std::size_t r = sends_[at].first_run; r < sends_[at].end_run; ++r) {
      out.add_run(runs_[r]);
    }
    // A track's next send enters only after its current one is written, so the queue holds at most
    // one send per track.
    if (at + 1 < track_end(t)) heads.emplace(sends_[at + 1].tick, t, at + 1);
  }
}

}  // namespace velqora
