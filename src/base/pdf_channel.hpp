// The one-result channel between the PDF command, which waits on a worker, and the print on
// the main thread. Senders may be copied (the print keeps one, its completion handler another);
// when the last sender goes without having sent, the channel counts as closed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "base/result.hpp"

namespace dv {

struct PdfChannelState;

class PdfSender {
 public:
  explicit PdfSender(std::shared_ptr<PdfChannelState> state);
  PdfSender(const PdfSender& other);
  PdfSender(PdfSender&& other) noexcept;
  PdfSender& operator=(const PdfSender&) = delete;
  PdfSender& operator=(PdfSender&&) = delete;
  ~PdfSender();

  // Delivers the result: success, or a message. Only the first result counts; a send after it,
  // or after the receiver gave up, changes nothing.
  void send(Status result) const;

 private:
  std::shared_ptr<PdfChannelState> state_;
};

class PdfReceiver {
 public:
  explicit PdfReceiver(std::shared_ptr<PdfChannelState> state);

  // Waits at most `limit` for the result. Nothing when the time ran out or every sender went
  // without sending.
  std::optional<Status> wait_for(std::chrono::milliseconds limit) const;

 private:
  std::shared_ptr<PdfChannelState> state_;
};

std::pair<PdfSender, PdfReceiver> make_pdf_channel();

}  // namespace dv
