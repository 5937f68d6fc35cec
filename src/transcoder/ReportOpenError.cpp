/*
 * Translates an error code from opening a file into one readable diagnostic that begins with the
 * file name. It only prints and returns, so ending the parse or the job is left to the caller.
 */
#include "av/AvError.h"
#include "transcoder/Diagnostics.h"
#include "transcoder/MediaSetup.h"

#include <cerrno>
#include <cstdio>

namespace vidmill {

void ReportOpenError(int error, const std::string& filename) {
    const char* name = filename.c_str();
    // The first matching branch wins, and several codes can share one message.
    if (error == av::kErrorDemuxerNotFound || error == av::kErrorMuxerNotFound ||
        error == av::ErrorFromErrno(EILSEQ)) {
        PrintDiagnostic("%s: Unknown format\n", name);
    } else if (error == av::ErrorFromErrno(EDOM)) {
        // The text is a printf format, so "%%03d" is printed as "%03d". The file name goes in as
        // an argument, which keeps a '%' inside it from being read as a conversion.
        PrintDiagnostic("%s: Incorrect image filename syntax.\n"
                        "Use '%%d' to specify the image number:\n"
                        "  for img1.jpg, img2.jpg, ..., use 'img%%d.jpg';\n"
                        "  for img001.jpg, img002.jpg, ..., use 'img%%03d.jpg'.\n",
                        name);
    } else if (error == av::kErrorInvalidData || error == av::ErrorFromErrno(EINVAL)) {
        PrintDiagnostic("%s: Error while parsing header\n", name);
    } else if (error == av::ErrorFromErrno(ENOMEM)) {
        PrintDiagnostic("%s: memory allocation error occurred\n", name);
    } else if (error == av::ErrorFromErrno(EIO)) {
        PrintDiagnostic("%s: I/O error occurred\nUsually that means that input file is truncated and/or corrupted.\n",
                        name);
    } else if (error == av::ErrorFromErrno(ENOENT)) {
        PrintDiagnostic("%s: no such file or directory\n", name);
    } else {
        // Codes without a branch of their own still get a message naming the file.
        PrintDiagnostic("%s: Error while opening file\n", name);
    }
}

}  // namespace vidmill
