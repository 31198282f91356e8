// The data half of a file copy: the "copy" line with its progress, the
// copy buffer, the work file beside the destination, the blocks with the
// abort check after each, and the work file put in the destination's
// place only when everything worked.
#pragma once
#include <string_view>

#include "machine/dos/dos.h"

namespace kd {

class FileOperation;

// Copies source (found as `found`) to destination: true when the file went
// whole. A failure writes "Cannot write to disk" and counts the file; an
// interruption fails it alone. Either way no work file and no partial
// destination stay behind. destinationExists: the destination was found
// when the policy looked.
bool TransferFile(FileOperation& op, std::string_view source, const FindRecord& found,
                  std::string_view destination, bool destinationExists);
// As TransferFile onto a destination not there yet, made under the
// source's own host name: NotTried, with nothing shown or written, when
// that name is taken already or the destination cannot take it (long
// names off, the two names unlike, a link).
enum class Transferred { Whole, Failed, NotTried };
Transferred TransferNewFile(FileOperation& op, std::string_view source, const FindRecord& found,
                            std::string_view destination);

// The file a walk comes to after the one it copies now, asked to be
// copied ahead meanwhile where it would be made new under its own name:
// its copy then only takes its name when its turn comes. The walk asks
// after it has checked the entry as it checks every entry it copies.
void CopyNextAhead(FileOperation& op, std::string_view source, const FindRecord& found,
                   std::string_view destination);

// The work file names of a directory, the first free one taken: the
// classic "!zorva!.bin" and then numbered ones, so that a user's file of
// that name is never overwritten.
std::string WorkFileName(int attempt);
constexpr int kWorkFileAttempts = 100;

}  // namespace kd
