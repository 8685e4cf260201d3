#include "imaging/JPEGImage.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "i18n/Translate.h"
#include "imaging/EJPEG.h"

namespace kavel {

namespace {

// Larger frames are refused before anything of their size is allocated.
constexpr std::uint64_t kMaxFramePixels = 400'000'000;

// Rows handed to the library per call when decoding straight into a picture.
constexpr int kRowsPerRead = 16;

// A progressive file of a camera or an editor has about ten scans. Every scan
// walks all blocks of its components, so a crafted file of thousands of
// empty scans would keep the decoder busy for many times the usual time;
// beyond this many scans a file is taken for damaged.
constexpr int kMaxScans = 500;

// Our own error messages, raised and reported through the library's error
// handling like its own; the codes follow the library's range.
enum AddOnMessage { kTooManyScans = 1000 };
const char* const kAddOnMessages[] = {"Image has more than %d scans"};

// The library reports a fatal error by calling error_exit, which must not
// return. Ours jumps back to the setjmp in LibraryObject::run, which throws
// EJPEG from there; between the two lie only the library's C frames and the
// step, which holds nothing that needs a destructor.
struct LibraryErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];  // the library's words for the error
};

[[noreturn]] void leaveLibrary(j_common_ptr info) {
    LibraryErrors* errors = reinterpret_cast<LibraryErrors*>(info->err);
    errors->manager.format_message(info, errors->text);
    std::longjmp(errors->jump, 1);
}

// Warnings about corrupt but decodable data do not stop decoding, and nobody
// would read them.
void ignoreMessage(j_common_ptr, int) {}

jpeg_error_mgr* prepareErrors(LibraryErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveLibrary;
    errors.manager.emit_message = ignoreMessage;
    errors.manager.addon_message_table = kAddOnMessages;
    errors.manager.first_addon_message = kTooManyScans;
    errors.manager.last_addon_message = kTooManyScans + static_cast<int>(std::size(kAddOnMessages)) - 1;
    return &errors.manager;
}

// Called by the decoder between steps of its input; the scan count is the
// number of scan headers read so far.
void limitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        ERREXIT1(info, kTooManyScans, kMaxScans);
}

// A library object with its error handling. jpeg_destroy frees whatever the
// object holds at any stage, also after an error or a failed creation.
template <class Info>
class LibraryObject {
public:
    LibraryObject() { info_.err = prepareErrors(errors_); }
    ~LibraryObject() { jpeg_destroy(common()); }
    LibraryObject(const LibraryObject&) = delete;
    LibraryObject& operator=(const LibraryObject&) = delete;

    Info& info() { return info_; }

    // The step must not hold anything that needs a destructor.
    template <class Step>
    void run(Step&& step) {
        if (setjmp(errors_.jump) != 0) throw EJPEG(errors_.manager.msg_code, errors_.text);
        step();
    }

private:
    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&info_); }

    LibraryErrors errors_{};
    Info info_{};
};

class Decompressor : public LibraryObject<jpeg_decompress_struct> {
public:
    Decompressor() {
        run([&] { jpeg_create_decompress(&info()); });
        progress_.progress_monitor = limitScans;
        info().progress = &progress_;
    }

private:
    jpeg_progress_mgr progress_{};
};

// Compresses into a memory block that the library grows as needed.
class Compressor : public LibraryObject<jpeg_compress_struct> {
public:
    Compressor() {
        run([&] { jpeg_create_compress(&info()); });
    }
    ~Compressor() { std::free(output_); }

    // Call within a step, before the compressor starts.
    void writeToMemory() { jpeg_mem_dest(&info(), &output_, &outputSize_); }

    std::vector<std::uint8_t> output() const { return {output_, output_ + outputSize_}; }

private:
    unsigned char* output_ = nullptr;
    unsigned long outputSize_ = 0;
};

void refuseOversizeFrame(const jpeg_decompress_struct& info) {
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (pixels > kMaxFramePixels)
        throw EJPEG(JERR_IMAGE_TOO_BIG, Translate("the picture has more than 400 megapixels"));
}

// Points the decompressor at the bytes and reads everything up to the first
// scan.
void openHeader(Decompressor& decompressor, const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct& info = decompressor.info();
    decompressor.run([&] {
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
    });
    refuseOversizeFrame(info);
}

bool isCmyk(const jpeg_decompress_struct& info) {
    return info.num_components == 4 && info.out_color_space == JCS_CMYK;
}

void setDecodingMode(jpeg_decompress_struct& info, bool fast) {
    info.scale_num = 1;
    info.scale_denom = 1;
    info.do_block_smoothing = TRUE;
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.two_pass_quantize = FALSE;
        info.dither_mode = JDITHER_ORDERED;
    }
    // Grey files come out with equal red, green and blue.
    info.out_color_space = isCmyk(info) ? JCS_CMYK : JCS_RGB;
}

// CMYK JPEG files commonly store their components inverted, as Adobe's
// programs write them; this is the conversion for that form.
void cmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = cmyk[3] - 255;
        rgb[0] = static_cast<std::uint8_t>(std::max(0, cmyk[0] + k));
        rgb[1] = static_cast<std::uint8_t>(std::max(0, cmyk[1] + k));
        rgb[2] = static_cast<std::uint8_t>(std::max(0, cmyk[2] + k));
    }
}

Picture decodePicture(const std::vector<std::uint8_t>& bytes, bool fast) {
    Decompressor decompressor;
    openHeader(decompressor, bytes);
    jpeg_decompress_struct& info = decompressor.info();
    setDecodingMode(info, fast);

    const int width = static_cast<int>(info.image_width);
    const int height = static_cast<int>(info.image_height);
    const bool cmyk = isCmyk(info);
    Picture picture(width, height);
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(width) * 4 : 0);
    decompressor.run([&] {
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            const int y = static_cast<int>(info.output_scanline);
            if (cmyk) {
                JSAMPROW row = cmykRow.data();
                jpeg_read_scanlines(&info, &row, 1);
                cmykRowToRgb(cmykRow.data(), picture.row(y), width);
            } else {
                JSAMPROW rows[kRowsPerRead];
                const int count = std::min(kRowsPerRead, height - y);
                for (int i = 0; i < count; ++i) rows[i] = picture.row(y + i);
                jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
            }
        }
        jpeg_finish_decompress(&info);
    });
    return picture;
}

std::vector<std::uint8_t> encodePicture(const Picture& picture, int quality) {
    Compressor compressor;
    jpeg_compress_struct& info = compressor.info();
    compressor.run([&] {
        compressor.writeToMemory();
        info.image_width = static_cast<JDIMENSION>(picture.width());
        info.image_height = static_cast<JDIMENSION>(picture.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            // The library only reads the rows it is given.
            JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    });
    return compressor.output();
}

// A lossless transform as a transposition (or none) followed by mirrors,
// both in the coordinates of the result.
struct Turn {
    bool transpose;
    bool mirrorX;
    bool mirrorY;
};

constexpr Turn kTurns[] = {
    {false, true, false},  // mirror left-right
    {false, false, true},  // mirror top-bottom
    {true, false, false},  // transpose
    {true, true, true},    // transverse
    {true, true, false},   // rotate 90° clockwise
    {false, true, true},   // rotate 180°
    {true, false, true},   // rotate 90° counter-clockwise
};

// One component of the result, counted in blocks. The arrays cover whole
// MCUs; blocks from the first on up to the mirror extents are mirrored, the
// rest (only ever a side shorter than one MCU) keep their place.
struct ComponentPlan {
    JDIMENSION columns;
    JDIMENSION rows;
    JDIMENSION mirrorColumns;
    JDIMENSION mirrorRows;
    int hSampling;
    int vSampling;
};

struct TurnPlan {
    JDIMENSION width;
    JDIMENSION height;
    std::vector<ComponentPlan> components;
};

JDIMENSION divideRoundingUp(JDIMENSION a, JDIMENSION b) { return (a + b - 1) / b; }

TurnPlan planTurn(const jpeg_decompress_struct& source, const Turn& turn) {
    const int maxH = turn.transpose ? source.max_v_samp_factor : source.max_h_samp_factor;
    const int maxV = turn.transpose ? source.max_h_samp_factor : source.max_v_samp_factor;
    const JDIMENSION mcuWidth = static_cast<JDIMENSION>(DCTSIZE * maxH);
    const JDIMENSION mcuHeight = static_cast<JDIMENSION>(DCTSIZE * maxV);

    TurnPlan plan;
    plan.width = turn.transpose ? source.image_height : source.image_width;
    plan.height = turn.transpose ? source.image_width : source.image_height;
    // A partial MCU cannot be mirrored without loss, so it is cut off; a side
    // shorter than one MCU cannot be cut and stays unmirrored.
    const JDIMENSION wholeMcuColumns = turn.mirrorX ? plan.width / mcuWidth : 0;
    const JDIMENSION wholeMcuRows = turn.mirrorY ? plan.height / mcuHeight : 0;
    if (wholeMcuColumns > 0) plan.width = wholeMcuColumns * mcuWidth;
    if (wholeMcuRows > 0) plan.height = wholeMcuRows * mcuHeight;

    const JDIMENSION mcuColumns = divideRoundingUp(plan.width, mcuWidth);
    const JDIMENSION mcuRows = divideRoundingUp(plan.height, mcuHeight);
    for (int ci = 0; ci < source.num_components; ++ci) {
        const jpeg_component_info& component = source.comp_info[ci];
        const int h = turn.transpose ? component.v_samp_factor : component.h_samp_factor;
        const int v = turn.transpose ? component.h_samp_factor : component.v_samp_factor;
        const auto hBlocks = static_cast<JDIMENSION>(h);
        const auto vBlocks = static_cast<JDIMENSION>(v);
        plan.components.push_back({mcuColumns * hBlocks, mcuRows * vBlocks, wholeMcuColumns * hBlocks,
                                   wholeMcuRows * vBlocks, h, v});
    }
    return plan;
}

// Where each coefficient of a turned block comes from, and its sign: a
// mirror negates the odd frequencies in its direction.
struct BlockMap {
    int from[DCTSIZE2];
    int sign[DCTSIZE2];
};

BlockMap makeBlockMap(bool transpose, bool mirrorX, bool mirrorY) {
    BlockMap map{};
    for (int v = 0; v < DCTSIZE; ++v) {
        for (int u = 0; u < DCTSIZE; ++u) {
            const int i = v * DCTSIZE + u;
            map.from[i] = transpose ? u * DCTSIZE + v : i;
            map.sign[i] = (mirrorX && (u & 1)) != (mirrorY && (v & 1)) ? -1 : 1;
        }
    }
    return map;
}

// Indexed by whether the block is mirrored across columns, then rows.
struct BlockMaps {
    BlockMap mirrored[2][2];
};

BlockMaps makeBlockMaps(const Turn& turn) {
    BlockMaps maps{};
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) maps.mirrored[x][y] = makeBlockMap(turn.transpose, x == 1, y == 1);
    return maps;
}

void turnBlock(const JCOEF* from, JCOEF* to, const BlockMap& map) {
    for (int i = 0; i < DCTSIZE2; ++i) to[i] = static_cast<JCOEF>(from[map.from[i]] * map.sign[i]);
}

void turnComponent(jpeg_decompress_struct& owner, jvirt_barray_ptr source, jvirt_barray_ptr target,
                   const ComponentPlan& plan, bool transpose, const BlockMaps& maps) {
    const auto common = reinterpret_cast<j_common_ptr>(&owner);
    for (JDIMENSION y = 0; y < plan.rows; ++y) {
        JBLOCKROW targetRow = owner.mem->access_virt_barray(common, target, y, 1, TRUE)[0];
        const bool mirrorY = y < plan.mirrorRows;
        const JDIMENSION fromY = mirrorY ? plan.mirrorRows - 1 - y : y;
        for (JDIMENSION x = 0; x < plan.columns; ++x) {
            const bool mirrorX = x < plan.mirrorColumns;
            const JDIMENSION fromX = mirrorX ? plan.mirrorColumns - 1 - x : x;
            const JDIMENSION sourceColumn = transpose ? fromY : fromX;
            const JDIMENSION sourceRow = transpose ? fromX : fromY;
            const JBLOCKROW sourceBlocks = owner.mem->access_virt_barray(common, source, sourceRow, 1, FALSE)[0];
            turnBlock(sourceBlocks[sourceColumn], targetRow[x], maps.mirrored[mirrorX][mirrorY]);
        }
    }
}

void transposeParameters(jpeg_compress_struct& target) {
    for (int ci = 0; ci < target.num_components; ++ci)
        std::swap(target.comp_info[ci].h_samp_factor, target.comp_info[ci].v_samp_factor);
    for (JQUANT_TBL* table : target.quant_tbl_ptrs) {
        if (table == nullptr) continue;
        for (int i = 0; i < DCTSIZE; ++i)
            for (int j = 0; j < i; ++j) std::swap(table->quantval[i * DCTSIZE + j], table->quantval[j * DCTSIZE + i]);
    }
}

bool payloadStartsWith(const jpeg_marker_struct& marker, std::string_view tag) {
    return marker.data_length >= tag.size() && std::memcmp(marker.data, tag.data(), tag.size()) == 0;
}

// The compressor has written its own JFIF and Adobe segments; copying the
// source's as well would give the result two of them.
void copySavedMarkers(const jpeg_decompress_struct& source, jpeg_compress_struct& target) {
    using namespace std::string_view_literals;
    for (jpeg_saved_marker_ptr marker = source.marker_list; marker != nullptr; marker = marker->next) {
        if (target.write_JFIF_header && marker->marker == JPEG_APP0 && payloadStartsWith(*marker, "JFIF\0"sv))
            continue;
        if (target.write_Adobe_marker && marker->marker == JPEG_APP0 + 14 && payloadStartsWith(*marker, "Adobe"sv))
            continue;
        jpeg_write_marker(&target, marker->marker, marker->data, marker->data_length);
    }
}

std::vector<std::uint8_t> transformEncoded(const std::vector<std::uint8_t>& bytes, const Turn& turn) {
    Decompressor source;
    jpeg_decompress_struct& in = source.info();
    source.run([&] {
        jpeg_save_markers(&in, JPEG_COM, 0xFFFF);
        for (int n = 0; n < 16; ++n) jpeg_save_markers(&in, JPEG_APP0 + n, 0xFFFF);
    });
    openHeader(source, bytes);
    const TurnPlan plan = planTurn(in, turn);

    // The result's arrays are requested before the source's coefficients are
    // read, so that the library allocates all of them in one go.
    std::vector<jvirt_barray_ptr> targetArrays(plan.components.size());
    jvirt_barray_ptr* sourceArrays = nullptr;
    source.run([&] {
        for (std::size_t ci = 0; ci < plan.components.size(); ++ci) {
            const ComponentPlan& component = plan.components[ci];
            targetArrays[ci] =
                in.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&in), JPOOL_IMAGE, FALSE, component.columns,
                                            component.rows, static_cast<JDIMENSION>(component.vSampling));
        }
        sourceArrays = jpeg_read_coefficients(&in);
    });

    Compressor target;
    jpeg_compress_struct& out = target.info();
    target.run([&] {
        target.writeToMemory();
        jpeg_copy_critical_parameters(&in, &out);
        out.image_width = plan.width;
        out.image_height = plan.height;
        if (turn.transpose) transposeParameters(out);
        jpeg_write_coefficients(&out, targetArrays.data());
        copySavedMarkers(in, out);
    });
    const BlockMaps maps = makeBlockMaps(turn);
    source.run([&] {
        for (std::size_t ci = 0; ci < plan.components.size(); ++ci)
            turnComponent(in, sourceArrays[ci], targetArrays[ci], plan.components[ci], turn.transpose, maps);
    });
    target.run([&] { jpeg_finish_compress(&out); });
    source.run([&] { jpeg_finish_decompress(&in); });
    return target.output();
}

}  // namespace

TJPEGImage::HeaderFacts TJPEGImage::readHeader(const std::vector<std::uint8_t>& bytes) {
    Decompressor decompressor;
    openHeader(decompressor, bytes);
    const jpeg_decompress_struct& info = decompressor.info();
    return {static_cast<int>(info.image_width), static_cast<int>(info.image_height), info.num_components == 1,
            isCmyk(info), info.progressive_mode != FALSE};
}

void TJPEGImage::LoadJpegFile(const std::string& path) {
    std::vector<std::uint8_t> bytes = RegularFile::readWhole(path);
    const HeaderFacts header = readHeader(bytes);
    encoded_ = std::move(bytes);
    header_ = header;
    picture_.reset();
}

int TJPEGImage::Width() const { return picture_ ? picture_->width() : header_.width; }

int TJPEGImage::Height() const { return picture_ ? picture_->height() : header_.height; }

std::size_t TJPEGImage::DecodeBytes() const {
    const std::size_t pixels = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
    const std::size_t components = header_.grayscale ? 1 : header_.cmyk ? 4 : 3;
    // Two bytes a coefficient, one coefficient a sample where no component
    // is subsampled: the largest such buffer can get.
    const std::size_t coefficients = header_.progressive ? pixels * components * 2 : 0;
    return pixels * 3 + coefficients;
}

void TJPEGImage::SetFastDecode(bool fast) {
    if (fast == fastDecode_) return;
    fastDecode_ = fast;
    // A taken picture is the only copy of its pixels and stays.
    if (!encoded_.empty()) picture_.reset();
}

void TJPEGImage::DecodePixels() {
    if (!picture_) picture_ = decodePicture(encoded_, fastDecode_);
}

const Picture& TJPEGImage::Pixels() {
    DecodePixels();
    return *picture_;
}

void TJPEGImage::CopyToPicture(Picture& picture) { picture = Pixels(); }

void TJPEGImage::DrawScaled(Picture& canvas, const Rect& rect) { canvas.drawScaled(Pixels(), rect); }

void TJPEGImage::TakePicture(const Picture& picture) { TakePicture(Picture(picture)); }

void TJPEGImage::TakePicture(Picture&& picture) {
    picture_ = std::move(picture);
    encoded_ = {};
    header_ = {};
}

void TJPEGImage::ensureEncoded() {
    if (!encoded_.empty()) return;
    // An image that holds nothing encodes as an empty picture, which the
    // library refuses.
    static const Picture nothing;
    const Picture& picture = picture_ ? *picture_ : nothing;
    encoded_ = encodePicture(picture, encodeQuality_);
    header_ = {picture.width(), picture.height(), false, false, false};
}

void TJPEGImage::Encode() {
    ensureEncoded();
    picture_.reset();
}

void TJPEGImage::SaveJpegStream(std::ostream& stream) {
    ensureEncoded();
    stream.write(reinterpret_cast<const char*>(encoded_.data()), static_cast<std::streamsize>(encoded_.size()));
    if (!stream) throw std::system_error(EIO, std::generic_category(), "cannot write the JPEG data");
}

void TJPEGImage::SaveJpegFile(const std::string& path, LinkAtTarget links) {
    ensureEncoded();
    AtomicFile::writeFile(path, std::string_view(reinterpret_cast<const char*>(encoded_.data()), encoded_.size()),
                          links);
}

void TJPEGImage::TransformLossless(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kTurns)))
        throw std::invalid_argument("unknown lossless transform " + std::to_string(code));
    ensureEncoded();
    std::vector<std::uint8_t> turned = transformEncoded(encoded_, kTurns[code]);
    const HeaderFacts header = readHeader(turned);
    encoded_ = std::move(turned);
    header_ = header;
    picture_.reset();
}

}  // namespace kavel
