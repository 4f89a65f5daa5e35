// Verification pages: the anti-bot check the marketplace and the affiliate
// service put in place of an answer (a slider to drag) when they take the
// program's requests for a robot. One rule, below, recognises such an answer
// to any request of a job; the job then waits, with the page shown in the
// login viewer, until the user has solved it there.
#pragma once

#include <array>
#include <string_view>

#include "ports/context.h"
#include "ports/http.h"

namespace pagloom {

// Where a marker of a verification answer is looked for.
enum class VerificationPlace {
  AddressPath,  // the path of the final address after redirects (before any "?")
  Body,         // the answer's body
};

struct VerificationMarker {
  VerificationPlace place;
  std::string_view text;  // matched exactly, letter case included
};

// The rule as data. The address markers are looked for in the path only: a
// search query may hold any word, "punish" included.
inline constexpr std::array<VerificationMarker, 4> kVerificationMarkers{{
    {VerificationPlace::AddressPath, "punish"},
    {VerificationPlace::AddressPath, "_____tmd_____"},
    {VerificationPlace::Body, "x5secdata"},
    {VerificationPlace::Body, "nc_1_n1z"},
}};

// While a verification page stands in the way: the pause between two tries
// of the same request, and how long the job waits in all.
inline constexpr int kVerificationRetryMs = 5'000;
inline constexpr long long kVerificationWaitMs = 10LL * 60 * 1000;

// True when an answer whose final address is `final_address` and whose body
// is `body` is a verification page by kVerificationMarkers.
[[nodiscard]] bool is_verification_answer(std::string_view final_address, std::string_view body) noexcept;

// Sends `request`; while the answer is a verification page, logs so, shows
// that page in the login viewer and sends the same request again every
// kVerificationRetryMs inside delays (the window stays usable and the stop
// button works), until an answer that is none, a stop, or
// kVerificationWaitMs. However the wait ends, the login viewer and the pages
// showing it are put back as they were. A wait that ends without an answer sets
// ctx.state.verification (Stopped or TimedOut; TimedOut also logs so and sets
// stop_requested) and gives a response with nothing received.
[[nodiscard]] HttpResponse send_past_verification(Context& ctx, const HttpRequest& request);

}  // namespace pagloom
