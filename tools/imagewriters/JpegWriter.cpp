// JPEG writer on libjpeg-turbo.
#include "JpegWriter.h"

#include "SysUtils.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// pub must stay the first member: libjpeg only knows the jpeg_error_mgr, and JumpOnError casts its
// address back to the whole struct.
struct JpegErrorJump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the program. libjpeg does not expect
// error_exit to return, so this one jumps back to the setjmp.
[[noreturn]] void JumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// The libjpeg steps; false when libjpeg reported an error. Only trivially destructible locals
// live between setjmp and the calls that may jump back.
bool CompressWithLibjpeg(jpeg_compress_struct& cinfo, JpegErrorJump& err,
                         const TJpegWriteSpec& layout, std::vector<uint8_t>& inverted,
                         unsigned char** buffer, unsigned long* size)
{
    // The handlers have to be in place before jpeg_create_compress, which can already report an
    // error.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
    err.pub.emit_message = IgnoreMessage;
    // setjmp returns 0 when first called and 1 after a jump from JumpOnError, so this branch runs
    // only on failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer libjpeg allocates the memory itself, and the caller has to free it.
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(layout.Width);
    cinfo.image_height = static_cast<JDIMENSION>(layout.Height);
    cinfo.input_components = layout.Components;
    cinfo.in_color_space =
        layout.Components == 1 ? JCS_GRAYSCALE : (layout.Components == 4 ? JCS_CMYK : JCS_RGB);
    // The defaults are derived from the input colour space, so that is set before. They also reset
    // the sampling factors and marker flags, so those are set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.Quality, TRUE);
    if (layout.Components == 3) {
        cinfo.comp_info[0].h_samp_factor = layout.LumaH;
        cinfo.comp_info[0].v_samp_factor = layout.LumaV;
    }
    cinfo.write_JFIF_header = layout.WriteJfif ? TRUE : FALSE;
    cinfo.write_Adobe_marker = layout.AdobeInverted ? TRUE : FALSE;
    if (layout.Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(layout.Width) * layout.Components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives both the loop and the row
        // address.
        const uint8_t* source = layout.Samples.data() + rowBytes * cinfo.next_scanline;
        if (layout.AdobeInverted) {
            for (size_t i = 0; i < rowBytes; ++i)
                inverted[i] = static_cast<uint8_t>(255 - source[i]);
            source = inverted.data();
        }
        JSAMPROW row = const_cast<JSAMPROW>(source);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const TJpegWriteSpec& layout)
{
    // Samples may be longer than needed but not shorter, since the row loop reads every row
    // without checking again.
    if (layout.Width <= 0 || layout.Height <= 0 ||
        (layout.Components != 1 && layout.Components != 3 && layout.Components != 4) ||
        layout.Samples.size() < static_cast<size_t>(layout.Width) * layout.Height * layout.Components)
        throw EFileError("JPEG writer: samples do not match the image size");
    jpeg_compress_struct cinfo{};
    JpegErrorJump err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // One row, reused for each line. It is owned here because a longjmp out of CompressWithLibjpeg
    // would skip a destructor there.
    std::vector<uint8_t> inverted(layout.AdobeInverted ? size_t(layout.Width) * layout.Components : 0);
    const bool ok = CompressWithLibjpeg(cinfo, err, layout, inverted, &buffer, &size);
    std::vector<uint8_t> out;
    if (ok)
        out.assign(buffer, buffer + size);
    // The bytes were copied to out before this. libjpeg allocates with malloc, so the memory goes
    // back through free.
    std::free(buffer);
    if (!ok)
        throw EFileError("JPEG writer: libjpeg refused the image");
    return out;
}
