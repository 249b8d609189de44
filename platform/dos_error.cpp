/*
 * Translates errno values into DOS error numbers, many to one, and throws them as RuntimeError:
 * ENOSPC, for example, becomes 101.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace pw::platform {

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EROFS:
      return kWriteProtected;
    case EBADF:
      return kFileNotOpen;
    case EIO:
    case ENXIO:
    case ENODEV:
      return kDeviceFault;
    // An errno not listed above, such as EINVAL, gives 100 whichever call failed, so the result is
    // never 0.
    default:
      return kDiskReadError;
  }
}

void ThrowRuntimeError(int err) {
  throw RuntimeError{DosErrorFromErrno(err)};
}

}  // namespace pw::platform
