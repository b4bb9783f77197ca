/*
 * All sender copies and the receiver share one state block. Each sender counts itself in the block
 * under its mutex, the first send stores the result, and every change wakes the receiver. The
 * receiver's wait ends on a result, when the sender count reaches zero, or at the limit.
 */
#include "base/pdf_channel.hpp"

#include <condition_variable>
#include <mutex>

namespace dv {

struct PdfChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Status> result;
  int senders = 0;
};

PdfSender::PdfSender(std::shared_ptr<PdfChannelState> state) : state_(std::move(state)) {
  std::lock_guard lock(state_->mutex);
  ++state_->senders;
}

PdfSender::PdfSender(const PdfSender& other) : PdfSender(other.state_) {}

// A move takes the state without counting, so the count stays at one per live sender; the emptied
// source skips the decrement in its destructor.
PdfSender::PdfSender(PdfSender&& other) noexcept : state_(std::move(other.state_)) {}

PdfSender::~PdfSender() {
  if (!state_) return;  // moved from
  {
    std::lock_guard lock(state_->mutex);
    --state_->senders;
  }
  state_->changed.notify_all();
}

void PdfSender::send(Status result) const {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->result) return;
    state_->result = std::move(result);
  }
  state_->changed.notify_all();
}

PdfReceiver::PdfReceiver(std::shared_ptr<PdfChannelState> state) : state_(std::move(state)) {}

std::optional<Status> PdfReceiver::wait_for(std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, limit, [this] { return state_->result.has_value() || state_->senders == 0; });
  // The stored result is returned even when the wait stopped because the last sender left, so a
  // result sent just before the senders went still arrives.
  return state_->result;
}

std::pair<PdfSender, PdfReceiver> make_pdf_channel() {
  auto state = std::make_shared<PdfChannelState>();
  return {PdfSender(state), PdfReceiver(state)};
}

}  // namespace dv
