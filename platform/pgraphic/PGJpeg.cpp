// JPEG reader on libjpeg-turbo: greyscale, YCbCr, RGB, CMYK and YCCK (Adobe-inverted or plain),
// baseline, extended and progressive, at full size or at a DCT scale of 1/2, 1/4 or 1/8.
//
// Limits: the full size must pass CheckImageSize before anything is allocated; only 1, 3 and 4
// components are taken. Before allocating, the file must be long enough to hold its blocks (8 x 8
// samples of one component) at the coding's best ratio: Huffman coding spends at least one bit on
// every block (the first DC scan of a progressive file; sequential files two, a DC difference and
// an end of block), so 8 blocks a byte progressive and 4 sequential; arithmetic coding can code a
// flat block in a small fraction of a bit, and we take 512 blocks a byte as its floor (a
// practical one: no real file comes near it). Files of several scans keep every coefficient of the
// image (2 bytes each), and libjpeg's memory is capped at that plus a fixed allowance for the
// rows being output, so it follows the blocks the file can hold.
//
// Work: a file of several scans is read scan by scan. A file may hold at most MaxScans scans, and
// the scans together may visit at most WorkPerBlock times the image's blocks (plus a fixed
// allowance), as every scan visits each block of its components; real progressions visit each
// block 2 to 6 times. At 1/8 a progressive file is read only up to its first DC scans, unless a
// scan of another kind comes before them; at every reduced scale reading stops where only
// refinements of the last bit of AC coefficients are left (see OnlyLastBitsLeft). A scan out of
// order (an AC scan before the DC one, a refinement without its first scan) ends the usable data:
// with pgwaFail it fails the load, with pgwaIgnore the picture shows the scans before it. Running
// out of work budget does the same. Warnings while the header is read (a JFIF revision, stray bytes
// before a marker) never fail a read.
//
// Subsampled YCbCr at 1/8 is read as one plane per component and upsampled here (JoinPlanes),
// spreading each coarse sample along the slopes to its neighbours: libjpeg would repeat it.
//
// libjpeg reports errors through a callback that must not return. We leave it with longjmp back
// into the one function that makes the libjpeg calls, which creates no object with a destructor
// after its setjmp, and turn the result into an exception there.
#include "PGReaders.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr int MaxScans = 500;
// Block visits the scans of a file may make, per block of the image.
constexpr std::uint64_t WorkPerBlock = 16;
constexpr std::uint64_t WorkAllowance = std::uint64_t{1} << 20; // any file, however small
// Blocks a byte of entropy data can hold at best (see above).
constexpr std::uint64_t SequentialBlocksPerByte = 4;
constexpr std::uint64_t ProgressiveBlocksPerByte = 8;
constexpr std::uint64_t ArithmeticBlocksPerByte = 512;
// libjpeg's memory beside the coefficients: row buffers for the output, tables.
constexpr std::uint64_t RowsMemory = std::uint64_t{64} << 20;
constexpr std::uint64_t CoefficientBytesPerBlock = DCTSIZE2 * sizeof(JCOEF);

enum class JpegOutcome { Ok, Failed, Truncated, BadData };

struct JpegErrorHandler {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    TPGReadWarnings warnings = pgwaFail;
    bool overBudget = false;            // too many scans or block visits, with pgwaFail
    bool outOfOrder = false;            // a scan broke the progression, with pgwaIgnore
    bool hitEnd = false;                // the data ended early (libjpeg went on with a fake end)
    JDIMENSION firstBadRow = 0;         // output row at which the data ended, when hitEnd
    j_decompress_ptr decoder = nullptr; // set once the pixel data is being read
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

// Warnings (level -1) are where libjpeg reports an early end, damaged entropy data or a scan out
// of order and goes on. In the header only the end of the data counts (other header warnings, a
// JFIF revision or stray bytes before a marker, harm no pixel). In the pixel data, ignored, they
// mark where the good rows or scans end; otherwise they end the decoding.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    JpegErrorHandler& handler = HandlerOf(cinfo);
    const int code = cinfo->err->msg_code;
    const bool endOfData = code == JWRN_JPEG_EOF;
    if (!handler.decoder) {
        if (endOfData) {
            handler.jumpOutcome = JpegOutcome::Truncated;
            JumpOut(cinfo);
        }
        return;
    }
    if (handler.warnings != pgwaIgnore) {
        handler.jumpOutcome = endOfData ? JpegOutcome::Truncated : JpegOutcome::BadData;
        JumpOut(cinfo);
    }
    if (code == JWRN_BOGUS_PROGRESSION || code == JWRN_NOT_SEQUENTIAL)
        handler.outOfOrder = true;
    if (endOfData && !handler.hitEnd) {
        handler.hitEnd = true;
        handler.firstBadRow = handler.decoder->output_scanline;
    }
}

void InstallHandlers(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler)
{
    cinfo.err = jpeg_std_error(&handler.pub);
    handler.pub.error_exit = JumpOut;
    handler.pub.emit_message = OnMessage;
}

std::uint64_t BlocksOf(const jpeg_component_info& component)
{
    return std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Blocks of every component of the image (known once the header is read).
std::uint64_t ImageBlocks(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += BlocksOf(cinfo.comp_info[i]);
    return blocks;
}

// Blocks the current scan visits.
std::uint64_t ScanBlocks(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
        blocks += BlocksOf(*cinfo.cur_comp_info[i]);
    return blocks;
}

// The most blocks a file of this many bytes can hold at its coding's best ratio.
std::uint64_t BlocksTheDataCanHold(const jpeg_decompress_struct& cinfo, std::size_t bytes)
{
    const std::uint64_t perByte = cinfo.arith_code         ? ArithmeticBlocksPerByte
                                  : cinfo.progressive_mode ? ProgressiveBlocksPerByte
                                                           : SequentialBlocksPerByte;
    return perByte * bytes;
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

bool IsFirstDcScan(const jpeg_decompress_struct& cinfo)
{
    return cinfo.Ss == 0 && cinfo.Ah == 0;
}

// Whether the scan just started refines the last bit of AC coefficients while every coefficient
// of every component is known to within that bit (libjpeg has set the scan's own to 0 already).
// Such scans end a progression and take most of its decoding time (the last one of luma alone
// is often half the file), while at a reduced scale what they add is a level or so.
bool OnlyLastBitsLeft(const jpeg_decompress_struct& cinfo)
{
    if (cinfo.Ss == 0 || cinfo.Ah != 1)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (cinfo.coef_bits[c][k] < 0 || cinfo.coef_bits[c][k] > 1)
                return false;
        }
    }
    return true;
}

// Which components have had their first DC scan completed, in buffered-image mode.
struct DcArrival {
    bool arrived[MAX_COMPONENTS] = {};

    // Called when the current scan, a first DC scan, has been read completely.
    void ScanCompleted(const jpeg_decompress_struct& cinfo)
    {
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

// Reads the scans of a buffered-image decoding until the data ends or the next scan is not to be
// used: it breaks the progression or goes beyond MaxScans or the work budget. With earlyExit (the
// 1/8 path) it stops as soon as every component's first DC scan is in; a scan of any other kind
// before that means the scans cannot give the shortcut, and reading goes on as for a full
// decoding (earlyExit is cleared: it stays set only when the scans to output are first DC scans
// alone). Returns the number of the last scan to output, 0 for none.
int ConsumeScans(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler, bool& earlyExit)
{
    const std::uint64_t budget = WorkPerBlock * ImageBlocks(cinfo) + WorkAllowance;
    std::uint64_t work = 0;
    DcArrival dc;
    int status = JPEG_REACHED_SOS; // jpeg_start_decompress has started the first scan
    while (true) {
        if (status == JPEG_REACHED_SOS) {
            work += ScanBlocks(cinfo);
            const bool tooMuch = cinfo.input_scan_number > MaxScans || work > budget;
            if (tooMuch && handler.warnings != pgwaIgnore) {
                handler.overBudget = true;
                JumpOut(reinterpret_cast<j_common_ptr>(&cinfo));
            }
            if (tooMuch || handler.outOfOrder)
                return cinfo.input_scan_number - 1;
            if (cinfo.scale_denom > 1 && OnlyLastBitsLeft(cinfo))
                return cinfo.input_scan_number - 1;
            earlyExit = earlyExit && IsFirstDcScan(cinfo);
        } else if (status == JPEG_SCAN_COMPLETED && earlyExit) {
            dc.ScanCompleted(cinfo);
            if (dc.All(cinfo))
                return cinfo.input_scan_number;
        } else if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) {
            return cinfo.input_scan_number;
        }
        status = jpeg_consume_input(&cinfo);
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

// One component of a decoding read as its own samples (jpeg_read_raw_data), before upsampling.
struct JpegPlane {
    std::vector<JSAMPLE> samples;
    std::vector<JSAMPROW> rows; // every row of whole blocks, the last iMCU row's dummy ones too
    JDIMENSION width = 0;       // valid samples of a row
    JDIMENSION height = 0;      // valid rows
    int blockSize = 1;          // samples a block gives on each axis (its scaled DCT size)
    int hRatio = 1, vRatio = 1; // output pixels a sample stands for on each axis
    int rowsPerMcuRow = 1;      // rows one iMCU row gives
};

// Everything a decoding needs that has a destructor, made before setjmp.
struct JpegDecodeState {
    jpeg_decompress_struct cinfo{};
    JpegErrorHandler handler{};
    std::vector<JSAMPLE> cmykRow;
    std::vector<JpegPlane> planes; // set when the components are read raw and joined by us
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

// At 1/8 libjpeg upsamples subsampled chroma by repeating samples (its smooth upsampling needs
// DCT blocks of two samples or more), and the first DC scans of a progressive file give one flat
// value per block, so the colours of a thumbnail made from them come out blocky at their edges.
// Such files are read as planes and joined by JoinPlanes instead.
bool WantsOwnUpsampling(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_YCbCr && cinfo.num_components == 3 &&
           cinfo.scale_denom == 8 && (cinfo.max_h_samp_factor > 1 || cinfo.max_v_samp_factor > 1);
}

// Output pixels one sample of a component stands for on an axis: a power of two up to 8, or 0 when
// the sampling factors do not divide so (JoinPlanes handles no other).
int SampleRatio(int maxFactor, int factor, int blockSize, int outputBlockSize)
{
    const int outputs = maxFactor * outputBlockSize, perSample = factor * blockSize;
    if (outputs % perSample != 0)
        return 0;
    const int ratio = outputs / perSample;
    return ratio == 1 || ratio == 2 || ratio == 4 || ratio == 8 ? ratio : 0;
}

// Sizes the planes for the output size set, when JoinPlanes has something to do: blocks of more
// than one sample that are flat, or samples that stand for more than one pixel (libjpeg's output
// is as good otherwise). Returns false, leaving them empty, when not (or when a component's
// sampling is one JoinPlanes cannot take).
bool MakePlanes(const jpeg_decompress_struct& cinfo, bool flatBlocks,
                std::vector<JpegPlane>& planes)
{
    std::vector<JpegPlane> made(static_cast<std::size_t>(cinfo.num_components));
    bool needed = false;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        JpegPlane& plane = made[static_cast<std::size_t>(c)];
        plane.blockSize = component.DCT_scaled_size;
        plane.hRatio = SampleRatio(cinfo.max_h_samp_factor, component.h_samp_factor,
                                   plane.blockSize, cinfo.min_DCT_scaled_size);
        plane.vRatio = SampleRatio(cinfo.max_v_samp_factor, component.v_samp_factor,
                                   plane.blockSize, cinfo.min_DCT_scaled_size);
        if (plane.hRatio == 0 || plane.vRatio == 0)
            return false;
        needed = needed || plane.hRatio > 1 || plane.vRatio > 1 ||
                 (flatBlocks && plane.blockSize > cinfo.min_DCT_scaled_size);
        plane.width = component.downsampled_width;
        plane.height = component.downsampled_height;
        plane.rowsPerMcuRow = component.v_samp_factor * plane.blockSize;
    }
    if (!needed)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c) {
        JpegPlane& plane = made[static_cast<std::size_t>(c)];
        const std::size_t stride =
            std::size_t{cinfo.comp_info[c].width_in_blocks} * plane.blockSize;
        plane.rows.resize(std::size_t{cinfo.total_iMCU_rows} * plane.rowsPerMcuRow);
        plane.samples.resize(stride * plane.rows.size());
        for (std::size_t y = 0; y < plane.rows.size(); ++y)
            plane.rows[y] = plane.samples.data() + y * stride;
    }
    planes = std::move(made);
    return true;
}

// A sample that stands for ratio output pixels is spread over them along the slope through its
// neighbours (one-sided at the edges), which keeps its mean: a sample is the mean of its area, and
// the thumbnail averages areas again (interpolating between sample centres instead blurs the
// colour edges further). Output k is (k + 1/2) / ratio - 1/2 samples off its sample's centre; its
// change is that times half the difference across the sample (see NeighboursOf), and this
// is the weight of the difference in 1/256 (exact for ratios up to 64).
int SpreadWeight(int k, int ratio)
{
    return 64 * (2 * k + 1 - ratio) / ratio;
}

// The samples either side of sample i of n for its slope (i itself on the edges) and how many
// times their difference makes one across two samples.
struct JpegNeighbours {
    std::size_t before, after;
    int times;
};

JpegNeighbours NeighboursOf(std::size_t i, std::size_t n)
{
    if (n < 2)
        return {i, i, 0};
    if (i == 0 || i == n - 1)
        return {i == 0 ? 0 : i - 1, i == 0 ? 1 : i, 2};
    return {i - 1, i + 1, 1};
}

// Output row y of a plane, in 1/256 levels, its samples taken every step (a block's first when
// every block is flat) and spread down and across; spreadRow is room for one row of samples.
void SpreadRow(const JpegPlane& plane, int step, JDIMENSION y, std::vector<int>& spreadRow,
               std::vector<int>& out)
{
    const auto taken = [step](JDIMENSION count) { return (std::size_t{count} + step - 1) / step; };
    const std::size_t rows = taken(plane.height), samples = taken(plane.width);
    const int down = plane.vRatio * step, across = plane.hRatio * step;
    const std::size_t j = std::min<std::size_t>(y / down, rows - 1);
    const JSAMPLE* row = plane.rows[j * step];
    const JpegNeighbours vertical = NeighboursOf(j, rows);
    const JSAMPLE* above = plane.rows[vertical.before * step];
    const JSAMPLE* below = plane.rows[vertical.after * step];
    const int weight = SpreadWeight(static_cast<int>(y % down), down) * vertical.times;
    if (across == 1 && weight == 0) { // as it stands (luma, mostly)
        for (std::size_t x = 0; x < out.size(); ++x)
            out[x] = 256 * row[x * step];
        return;
    }
    spreadRow.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const std::size_t at = i * step;
        spreadRow[i] = 256 * row[at] + weight * (below[at] - above[at]);
    }
    if (across == 1) {
        std::copy_n(spreadRow.begin(), out.size(), out.begin());
        return;
    }
    std::vector<int> weights(static_cast<std::size_t>(across));
    for (int k = 0; k < across; ++k)
        weights[static_cast<std::size_t>(k)] = SpreadWeight(k, across);
    for (std::size_t i = 0, x = 0; i < samples && x < out.size(); ++i) {
        const JpegNeighbours horizontal = NeighboursOf(i, samples);
        const int difference =
            horizontal.times * (spreadRow[horizontal.after] - spreadRow[horizontal.before]);
        const std::size_t end = std::min(x + weights.size(), out.size());
        for (std::size_t k = 0; x < end; ++k, ++x)
            out[x] = spreadRow[i] + ((weights[k] * difference + 128) >> 8);
    }
}

// Joins YCbCr planes into the picture, converted to BGR as libjpeg does (its constants, here in
// 10-bit fixed point on samples in 1/256 levels, which keeps the sums of samples spread beyond
// 0 to 255 well within 31 bits). With flatBlocks each block of a plane holds one value (first DC
// scans only), which then stands for the whole block.
void JoinPlanes(const std::vector<JpegPlane>& planes, bool flatBlocks, int outputBlockSize,
                TPGPicture& picture)
{
    const auto width = static_cast<std::size_t>(picture.Width());
    constexpr int CrToR = 1436, CbToG = 352, CrToG = 731, CbToB = 1815; // x 2^10
    constexpr int Neutral = 128 << 8, Half = 1 << 17;
    std::vector<int> values[3], spreadRow;
    for (std::vector<int>& row : values)
        row.resize(width);
    const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v >> 18, 0, 255)); };
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        for (std::size_t c = 0; c < 3; ++c) {
            const int step = flatBlocks ? planes[c].blockSize / outputBlockSize : 1;
            SpreadRow(planes[c], step, static_cast<JDIMENSION>(y), spreadRow, values[c]);
        }
        std::uint8_t* bgr = picture.Row(y);
        for (std::size_t x = 0; x < width; ++x, bgr += 3) {
            const int luma = values[0][x] << 10;
            const int cb = values[1][x] - Neutral, cr = values[2][x] - Neutral;
            bgr[0] = clamp(luma + CbToB * cb + Half);
            bgr[1] = clamp(luma - CbToG * cb - CrToG * cr + Half);
            bgr[2] = clamp(luma + CrToR * cr + Half);
        }
    }
}

// Phase one: reads the header. Returns false (handler says why) when libjpeg fails.
bool ReadJpegHeader(JpegDecodeState& s, TPGBytes data)
{
    if (setjmp(s.handler.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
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

// Phase three: decodes into the picture, which the caller has sized to the output size, or into
// s.planes when they are set. A file of several scans is decoded in buffered-image mode: its scans
// are read first (ConsumeScans), then the picture is output from the last one used. usable is
// false when no scan could be used; dcOnly is cleared unless only first DC scans were used.
bool DecodeJpegPixels(JpegDecodeState& s, TPGPicture& picture, bool& dcOnly, bool& usable)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    if (setjmp(s.handler.jump))
        return false;
    jpeg_start_decompress(&cinfo);
    if (cinfo.buffered_image) {
        const int lastScan = ConsumeScans(cinfo, s.handler, dcOnly);
        usable = lastScan > 0;
        if (!usable)
            return true;
        jpeg_start_output(&cinfo, lastScan);
    }
    const bool cmyk = IsCmyk(cinfo);
    const JDIMENSION rowsPerMcuRow = static_cast<JDIMENSION>(
        cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size); // output rows of one iMCU row
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        if (!s.planes.empty()) {
            JSAMPARRAY rows[MAX_COMPONENTS];
            const JDIMENSION mcuRow = y / rowsPerMcuRow;
            for (std::size_t c = 0; c < s.planes.size(); ++c)
                rows[c] = s.planes[c].rows.data() + mcuRow * s.planes[c].rowsPerMcuRow;
            jpeg_read_raw_data(&cinfo, rows, rowsPerMcuRow);
        } else if (cmyk) {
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
    // A buffered-image decoding stops here without reading the scans it does not use; the
    // state's destructor releases the decoder.
    if (!cinfo.buffered_image)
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
    if (handler.overBudget)
        throw EReadError(ErrBadData);
    const int code = handler.pub.msg_code;
    if (code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW || code == JERR_OUT_OF_MEMORY ||
        code == JERR_NO_BACKING_STORE)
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
    InstallHandlers(s.cinfo, s.handler);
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
    InstallHandlers(s.cinfo, s.handler);
    s.handler.warnings = options.ReadWarnings;
    if (!ReadJpegHeader(s, data))
        ThrowJpegFailure(s.handler);

    jpeg_decompress_struct& cinfo = s.cinfo;
    CheckImageSize(cinfo.image_width, cinfo.image_height);
    const int components = cinfo.num_components;
    if (components != 1 && components != 3 && components != 4)
        throw EReadError(ErrUnsupported);
    const std::uint64_t blocks = ImageBlocks(cinfo);
    CheckDataCanFill(BlocksTheDataCanHold(cinfo, data.size()), blocks, options);
    const bool severalScans = jpeg_has_multiple_scans(&cinfo);
    cinfo.mem->max_memory_to_use =
        static_cast<long>(RowsMemory + (severalScans ? CoefficientBytesPerBlock * blocks : 0));

    cinfo.dct_method = options.JpegMethod == jmFast ? JDCT_IFAST : JDCT_ISLOW;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(ValidScaleDenom(options.JpegScaleDenom));
    cinfo.out_color_space = IsCmyk(cinfo) ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.buffered_image = severalScans;
    // At 1/8 every block becomes one pixel made from its DC coefficient alone, which a
    // progressive file's first DC scans already hold: read those and stop.
    const bool dcOnly = cinfo.progressive_mode && cinfo.scale_denom == 8;
    if (dcOnly)
        cinfo.do_block_smoothing = FALSE;
    if (!CalcJpegOutput(s))
        ThrowJpegFailure(s.handler);
    CheckImageSize(cinfo.output_width, cinfo.output_height);
    picture.SetSize(static_cast<std::int32_t>(cinfo.output_width),
                    static_cast<std::int32_t>(cinfo.output_height));
    if (IsCmyk(cinfo))
        s.cmykRow.resize(*checked_mul(cinfo.output_width, 4));
    const int outputBlockSize = cinfo.min_DCT_scaled_size;
    cinfo.raw_data_out = WantsOwnUpsampling(cinfo) && MakePlanes(cinfo, dcOnly, s.planes);

    s.handler.decoder = &cinfo;
    bool usable = true;
    bool flatBlocks = dcOnly;
    if (!DecodeJpegPixels(s, picture, flatBlocks, usable))
        ThrowJpegFailure(s.handler);
    if (!usable)
        throw EReadError(ErrBadData);
    if (!s.planes.empty())
        JoinPlanes(s.planes, flatBlocks, outputBlockSize, picture);
    // The data ended early and libjpeg filled the rest with grey: keep only the rows before (a
    // file of several scans has read all its data before the first row).
    if (s.handler.hitEnd && !severalScans)
        picture.ClearRows(static_cast<std::int32_t>(s.handler.firstBadRow), picture.Height());
}
