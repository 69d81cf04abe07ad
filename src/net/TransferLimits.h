#pragma once

#include <cstdint>

// How much one transfer may bring and how long it may take in all, whatever the server
// does: a body past maxBytes is refused while it arrives, and a transfer still running
// after deadlineSeconds is ended, however steadily bytes trickle in. Without
// followRedirects a redirect fails the transfer.
struct TransferLimits {
    std::int64_t maxBytes;
    long deadlineSeconds;
    bool followRedirects = true;
};

// The limits of each kind of transfer, well above what a sound server sends.
namespace Transfer {

inline constexpr std::int64_t kMiB = 1024 * 1024;

// Interface and upload replies: JSON documents.
inline constexpr TransferLimits kReply{8 * kMiB, 60};
// Uploads of sheet rows: a slow server may take minutes to store a large chunk, and a
// redirect (to a login page, when the session has expired) would be followed as a GET
// and its page taken for the chunk's acceptance.
inline constexpr TransferLimits kUpload{8 * kMiB, 600, false};
// Menu and toolbar icons.
inline constexpr TransferLimits kIcon{1 * kMiB, 30};
// Login background pictures.
inline constexpr TransferLimits kPicture{16 * kMiB, 60};
// PDF documents to print.
inline constexpr TransferLimits kPdf{64 * kMiB, 300};
// Update packages, fetched while the user watches and may cancel.
inline constexpr TransferLimits kPackage{512 * kMiB, 3600};
// Their detached signatures.
inline constexpr TransferLimits kSignature{64 * 1024, 30};

} // namespace Transfer
