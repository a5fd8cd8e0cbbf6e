// JPEG reader on libjpeg-turbo: greyscale, YCbCr, RGB, CMYK and YCCK (Adobe-inverted or plain),
// baseline, extended and progressive, at full size or at a DCT scale of 1/2, 1/4 or 1/8.
//
// Limits: the full size must pass CheckImageSize before anything is allocated; only 1, 3 and 4
// components are taken; a file may hold at most MaxScans scans (a hostile progressive file can
// otherwise make thousands of passes over its coefficients); libjpeg's own memory is capped at
// what the largest allowed picture needs.
//
// libjpeg reports errors through a callback that must not return. We leave it with longjmp back
// into the one function that makes the libjpeg calls, which creates no object with a destructor
// after its setjmp, and turn the result into an exception there.
#include "PGReaders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr int MaxScans = 500;
// Progressive files keep every coefficient (2 bytes) of up to 4 components in memory.
constexpr long MaxDecoderMemory = static_cast<long>(MaxPicturePixels * 4 * 2 + (64 << 20));

enum class JpegOutcome { Ok, Failed, Truncated, BadData };

struct JpegErrorHandler {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    TPGReadWarnings warnings = pgwaFail;
    bool tooManyScans = false;
    bool hitEnd = false;        // the data ended early (libjpeg went on with a fake end)
    JDIMENSION firstBadRow = 0; // output row at which the data ended, when hitEnd
    j_decompress_ptr decoder = nullptr;
    JpegOutcome jumpOutcome = JpegOutcome::Failed;
};

JpegErrorHandler& HandlerOf(j_common_ptr cinfo)
{
    return *reinterpret_cast<JpegErrorHandler*>(cinfo->err);
}

[[noreturn]] void JumpOut(j_common_ptr cinfo)
{
    std::longjmp(HandlerOf(cinfo).jump, 1);
}

// Warnings (level -1) are where libjpeg reports an early end or damaged entropy data and goes on.
// Ignored, they only mark where the good rows end; otherwise they end the decoding.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    JpegErrorHandler& handler = HandlerOf(cinfo);
    const bool endOfData = cinfo->err->msg_code == JWRN_JPEG_EOF;
    if (handler.warnings != pgwaIgnore) {
        handler.jumpOutcome = endOfData ? JpegOutcome::Truncated : JpegOutcome::BadData;
        JumpOut(cinfo);
    }
    if (endOfData && !handler.hitEnd && handler.decoder) {
        handler.hitEnd = true;
        handler.firstBadRow = handler.decoder->output_scanline;
    }
}

void WatchScans(j_common_ptr cinfo)
{
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number > MaxScans) {
        HandlerOf(cinfo).tooManyScans = true;
        JumpOut(cinfo);
    }
}

void InstallHandlers(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler,
                     jpeg_progress_mgr& progress)
{
    cinfo.err = jpeg_std_error(&handler.pub);
    handler.pub.error_exit = JumpOut;
    handler.pub.emit_message = OnMessage;
    progress.progress_monitor = WatchScans;
}

// Colour model text of a decoder that has read the header.
std::string DescribeColorSpace(const jpeg_decompress_struct& cinfo)
{
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return "Greyscale";
    case JCS_YCbCr:
        return "YCbCr";
    case JCS_RGB:
        return "RGB";
    case JCS_CMYK:
        return cinfo.saw_Adobe_marker ? "CMYK (Adobe, inverted)" : "CMYK";
    case JCS_YCCK:
        return cinfo.saw_Adobe_marker ? "YCCK (Adobe, inverted)" : "YCCK";
    default:
        return "Unknown";
    }
}

std::string DescribeCoding(const jpeg_decompress_struct& cinfo)
{
    std::string text = cinfo.progressive_mode ? "Progressive" : "Baseline";
    if (cinfo.arith_code)
        text += ", arithmetic coding";
    if (cinfo.num_components == 3) {
        const jpeg_component_info& luma = cinfo.comp_info[0];
        const int h = luma.h_samp_factor, v = luma.v_samp_factor;
        const char* sampling = h == 1 && v == 1   ? "4:4:4"
                               : h == 2 && v == 1 ? "4:2:2"
                               : h == 2 && v == 2 ? "4:2:0"
                               : h == 1 && v == 2 ? "4:4:0"
                               : h == 4 && v == 1 ? "4:1:1"
                                                  : "other sampling";
        text += std::string(", ") + sampling;
    }
    return text;
}

// Which components have had their first DC scan completed, in buffered-image mode.
struct DcArrival {
    bool arrived[MAX_COMPONENTS] = {};

    // Called when the current scan has been read completely.
    void ScanCompleted(const jpeg_decompress_struct& cinfo)
    {
        if (cinfo.Ss != 0 || cinfo.Ah != 0)
            return; // an AC scan or a DC refinement
        for (int i = 0; i < cinfo.comps_in_scan; ++i)
            arrived[cinfo.cur_comp_info[i]->component_index] = true;
    }
    bool All(const jpeg_decompress_struct& cinfo) const
    {
        for (int i = 0; i < cinfo.num_components; ++i) {
            if (!arrived[i])
                return false;
        }
        return true;
    }
};

// Reads scans until every component's DC coefficients are in (or the data ends); returns the
// number of the last scan read, the one to output.
int ConsumeUntilDcComplete(jpeg_decompress_struct& cinfo)
{
    DcArrival dc;
    while (true) {
        const int status = jpeg_consume_input(&cinfo);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
            return cinfo.input_scan_number;
        if (status == JPEG_SCAN_COMPLETED) {
            dc.ScanCompleted(cinfo);
            if (dc.All(cinfo))
                return cinfo.input_scan_number;
        }
        WatchScans(reinterpret_cast<j_common_ptr>(&cinfo));
    }
}

void ConvertCmykRow(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // Adobe files store 255 - ink; plain files store the ink.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Everything a decoding needs that has a destructor, made before setjmp.
struct JpegDecodeState {
    jpeg_decompress_struct cinfo{};
    JpegErrorHandler handler{};
    jpeg_progress_mgr progress{};
    std::vector<JSAMPLE> cmykRow;
    bool created = false;
    ~JpegDecodeState()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

bool IsCmyk(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Phase one: reads the header and sets the decoding parameters. Returns false (handler says why)
// when libjpeg fails.
bool ReadJpegHeader(JpegDecodeState& s, TPGBytes data)
{
    if (setjmp(s.handler.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

// Phase two: works out the output size for the parameters set.
bool CalcJpegOutput(JpegDecodeState& s)
{
    if (setjmp(s.handler.jump))
        return false;
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

// Phase three: decodes into the picture, which the caller has sized to the output size.
bool DecodeJpegPixels(JpegDecodeState& s, TPGPicture& picture, bool dcOnly)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (setjmp(s.handler.jump))
        return false;
    jpeg_start_decompress(&cinfo);
    if (dcOnly)
        jpeg_start_output(&cinfo, ConsumeUntilDcComplete(cinfo));
    const bool cmyk = IsCmyk(cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        if (cmyk) {
            JSAMPROW row = s.cmykRow.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            ConvertCmykRow(row, picture.Row(static_cast<std::int32_t>(y)), cinfo.output_width,
                           cinfo.saw_Adobe_marker);
        } else {
            JSAMPROW rows[4];
            const JDIMENSION count = std::min<JDIMENSION>(4, cinfo.output_height - y);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = picture.Row(static_cast<std::int32_t>(y + i));
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    }
    // A buffered-image decoding stops here without reading the remaining scans; the state's
    // destructor releases the decoder.
    if (!dcOnly)
        jpeg_finish_decompress(&cinfo);
    return true;
}

[[noreturn]] void ThrowJpegFailure(const JpegErrorHandler& handler)
{
    switch (handler.jumpOutcome) {
    case JpegOutcome::Truncated:
        throw EPGTruncated();
    case JpegOutcome::BadData:
        throw EReadError(ErrBadData);
    default:
        break;
    }
    if (handler.tooManyScans)
        throw EReadError(ErrBadData);
    const int code = handler.pub.msg_code;
    if (code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW || code == JERR_OUT_OF_MEMORY)
        throw EReadError(ErrTooLarge);
    if (code == JERR_NO_SOI || code == JERR_BAD_J_COLORSPACE || code == JERR_EMPTY_IMAGE)
        throw EReadError(ErrBadHeader);
    if (code == JERR_BAD_PRECISION || code == JERR_NOTIMPL || code == JERR_CONVERSION_NOTIMPL)
        throw EReadError(ErrUnsupported); // 12-bit samples, lossless coding
    throw EReadError(ErrBadData);
}

int ValidScaleDenom(int denom)
{
    return denom == 2 || denom == 4 || denom == 8 ? denom : 1;
}

} // namespace

TPGHeaderInfo JpegInfo(TPGBytes data)
{
    JpegDecodeState s;
    InstallHandlers(s.cinfo, s.handler, s.progress);
    if (!ReadJpegHeader(s, data))
        ThrowJpegFailure(s.handler);
    const jpeg_decompress_struct& cinfo = s.cinfo;
    TPGHeaderInfo info;
    info.FormatName = "JPEG";
    info.Description = DescribeColorSpace(cinfo);
    info.Details = DescribeCoding(cinfo);
    info.ImageWidth = static_cast<std::int32_t>(cinfo.image_width);
    info.ImageHeight = static_cast<std::int32_t>(cinfo.image_height);
    info.BitsPerPixel = 8 * cinfo.num_components;
    info.ColorsText = ColorsTextForBits(info.BitsPerPixel);
    info.ImageCount = 1;
    return info;
}

void LoadJpeg(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    JpegDecodeState s;
    InstallHandlers(s.cinfo, s.handler, s.progress);
    s.handler.warnings = options.ReadWarnings;
    if (!ReadJpegHeader(s, data))
        ThrowJpegFailure(s.handler);

    jpeg_decompress_struct& cinfo = s.cinfo;
    CheckImageSize(cinfo.image_width, cinfo.image_height);
    const int components = cinfo.num_components;
    if (components != 1 && components != 3 && components != 4)
        throw EReadError(ErrUnsupported);

    cinfo.dct_method = options.JpegMethod == jmFast ? JDCT_IFAST : JDCT_ISLOW;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(ValidScaleDenom(options.JpegScaleDenom));
    cinfo.out_color_space = IsCmyk(cinfo) ? JCS_CMYK : JCS_EXT_BGR;
    // At 1/8 every block becomes one pixel made from its DC coefficient alone, which a
    // progressive file's first DC scans already hold: read those and stop.
    const bool dcOnly = cinfo.progressive_mode && cinfo.scale_denom == 8;
    if (dcOnly) {
        cinfo.buffered_image = TRUE;
        cinfo.do_block_smoothing = FALSE;
    }
    if (!CalcJpegOutput(s))
        ThrowJpegFailure(s.handler);
    CheckImageSize(cinfo.output_width, cinfo.output_height);
    picture.SetSize(static_cast<std::int32_t>(cinfo.output_width),
                    static_cast<std::int32_t>(cinfo.output_height));
    if (IsCmyk(cinfo))
        s.cmykRow.resize(*checked_mul(cinfo.output_width, 4));

    s.handler.decoder = &cinfo;
    if (!DecodeJpegPixels(s, picture, dcOnly))
        ThrowJpegFailure(s.handler);
    // The data ended early and libjpeg filled the rest with grey: keep only the rows before.
    if (s.handler.hitEnd && !cinfo.progressive_mode)
        picture.ClearRows(static_cast<std::int32_t>(s.handler.firstBadRow), picture.Height());
}
