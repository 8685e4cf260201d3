/*
 * Converts between JPEG bytes and pixels, and turns JPEG bytes into mirrored or rotated ones by
 * moving their DCT coefficients, with no pixel decoded on the way. An image is a set of bytes with
 * their header facts, a decoded picture, or both; an empty byte vector means that a picture still
 * has to be encoded. Saving, encoding and lossless transforms first make sure that bytes exist,
 * while pixel access decodes them if no picture is held. A lossless transform plans the size of
 * the result from the header, reads the coefficients, starts the output, fills the output's blocks
 * and finishes it last. Library calls run inside Run steps, so the objects needing destructors are
 * declared outside those steps.
 */
#include "imaging/JPEGImage.h"

#include <algorithm>
#include <cerrno>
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
#include "imaging/DecodedRows.h"
#include "imaging/EJPEG.h"
#include "imaging/JPEGDecompressor.h"
#include "imaging/PictureRows.h"

namespace kavel {

namespace {

// Compresses into a memory block that the library grows as needed.
class Compressor : public JPEGLibraryObject<jpeg_compress_struct> {
public:
    Compressor() {
        Run([&] { jpeg_create_compress(&info()); });
    }
    ~Compressor() { std::free(output_); }

    // Call within a step, before the compressor starts.
    void writeToMemory() { jpeg_mem_dest(&info(), &output_, &outputSize_); }

    // Complete only after jpeg_finish_compress, when the library stores the final block and its
    // size here. The bytes are copied, so the result outlives the compressor.
    std::vector<std::uint8_t> output() const { return {output_, output_ + outputSize_}; }

private:
    // Null and zero tell jpeg_mem_dest to allocate a first block of its own.
    unsigned char* output_ = nullptr;
    unsigned long outputSize_ = 0;
};

Picture decodePicture(const std::vector<std::uint8_t>& bytes, bool fast) {
    DecodedRows rows(bytes, fast);
    Picture picture(rows.Width(), rows.Height());
    // The last band is whatever remains, so the height need not be a multiple of the band. Rows
    // are copied out before the next band is asked for.
    for (int y = 0; y < picture.height(); y += RowSource::kMostRows) {
        const int count = std::min(RowSource::kMostRows, picture.height() - y);
        const std::uint8_t* const* band = rows.NextRows(count);
        for (int i = 0; i < count; ++i) std::copy_n(band[i], picture.rowBytes(), picture.row(y + i));
    }
    rows.Finish();
    return picture;
}

std::vector<std::uint8_t> encodePicture(const Picture& picture, int quality) {
    Compressor compressor;
    jpeg_compress_struct& info = compressor.info();
    compressor.Run([&] {
        compressor.writeToMemory();
        info.image_width = static_cast<JDIMENSION>(picture.width());
        info.image_height = static_cast<JDIMENSION>(picture.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Picks the file's colour space from in_color_space, so the input fields must be set
        // before it. It also installs default quantization tables, so the quality has to be set
        // after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its
        // own.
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

// Indexed by TransformCode, so the order must match that enum. Rotating clockwise, for example,
// leaves the top left corner in place when transposing, and the mirror across columns then takes
// it to the top right.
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

// The size in pixels after trimming, with the components in the source's order, so that one index
// serves both.
struct TurnPlan {
    JDIMENSION width;
    JDIMENSION height;
    std::vector<ComponentPlan> components;
};

JDIMENSION divideRoundingUp(JDIMENSION a, JDIMENSION b) { return (a + b - 1) / b; }

// Works out the result's size and block counts. Take 1000x600 pixels with 16x16 MCUs, rotated
// clockwise: the sides swap to 600x1000, the mirrored width holds 37 whole MCUs and is cut to 592,
// and the height stays 1000 in 63 MCU rows. A component sampled 2x2 then has 74 columns, all
// mirrored, and 126 rows, none mirrored; one sampled 1x1 has 37 and 63.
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
    // Zero stands for no mirror as well as for a side shorter than one MCU; both keep their full
    // length.
    if (wholeMcuColumns > 0) plan.width = wholeMcuColumns * mcuWidth;
    if (wholeMcuRows > 0) plan.height = wholeMcuRows * mcuHeight;

    // Rounded up because an unmirrored side keeps its partial last MCU, which still takes whole
    // blocks in the arrays.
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

// Positions and signs are those of the result, since the mirrors follow the transposition. With a
// transposition and a mirror across columns, the coefficient at index 1 (u = 1, v = 0) comes from
// index 8 and is negated.
BlockMap makeBlockMap(bool transpose, bool mirrorX, bool mirrorY) {
    BlockMap map{};
    for (int v = 0; v < DCTSIZE; ++v) {
        for (int u = 0; u < DCTSIZE; ++u) {
            const int i = v * DCTSIZE + u;
            map.from[i] = transpose ? u * DCTSIZE + v : i;
            // Two negations cancel out: with both mirrors, u = 1 and v = 1 keep their sign, while
            // u = 1 and v = 0 change it.
            map.sign[i] = (mirrorX && (u & 1)) != (mirrorY && (v & 1)) ? -1 : 1;
        }
    }
    return map;
}

// Indexed by whether the block is mirrored across columns, then rows.
struct BlockMaps {
    BlockMap mirrored[2][2];
};

// All four combinations are needed because a side too short to cut stays unmirrored whatever the
// turn says. A half turn of a picture 10 pixels wide with 16-pixel MCUs uses mirrored[0][1].
BlockMaps makeBlockMaps(const Turn& turn) {
    BlockMaps maps{};
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) maps.mirrored[x][y] = makeBlockMap(turn.transpose, x == 1, y == 1);
    return maps;
}

// The two blocks must be different ones: a transposition in place would read coefficients already
// overwritten.
void turnBlock(const JCOEF* from, JCOEF* to, const BlockMap& map) {
    for (int i = 0; i < DCTSIZE2; ++i) to[i] = static_cast<JCOEF>(from[map.from[i]] * map.sign[i]);
}

// Walks the result block by block and looks up where each one came from, undoing the mirror first
// and the transposition second. For a clockwise rotation with 74 mirrored columns, the block at
// column 0, row 5 has fromX 73 and fromY 5, and so comes from source column 5, row 73.
void turnComponent(jpeg_decompress_struct& owner, jvirt_barray_ptr source, jvirt_barray_ptr target,
                   const ComponentPlan& plan, bool transpose, const BlockMaps& maps) {
    const auto common = reinterpret_cast<j_common_ptr>(&owner);
    for (JDIMENSION y = 0; y < plan.rows; ++y) {
        // Target rows are visited in order without gaps, because the array was requested without
        // zeroing and the library refuses to write beyond rows not yet defined. The pointer stays
        // good through the inner loop, which accesses only the source array.
        JBLOCKROW targetRow = owner.mem->access_virt_barray(common, target, y, 1, TRUE)[0];
        const bool mirrorY = y < plan.mirrorRows;
        const JDIMENSION fromY = mirrorY ? plan.mirrorRows - 1 - y : y;
        for (JDIMENSION x = 0; x < plan.columns; ++x) {
            const bool mirrorX = x < plan.mirrorColumns;
            const JDIMENSION fromX = mirrorX ? plan.mirrorColumns - 1 - x : x;
            const JDIMENSION sourceColumn = transpose ? fromY : fromX;
            const JDIMENSION sourceRow = transpose ? fromX : fromY;
            // Fetched again for each block, since under a transposition the source row changes
            // with x.
            const JBLOCKROW sourceBlocks = owner.mem->access_virt_barray(common, source, sourceRow, 1, FALSE)[0];
            turnBlock(sourceBlocks[sourceColumn], targetRow[x], maps.mirrored[mirrorX][mirrorY]);
        }
    }
}

// Must run after the parameters are copied from the source and before the coefficients are handed
// over. A component sampled 2x1 becomes 1x2.
void transposeParameters(jpeg_compress_struct& target) {
    for (int ci = 0; ci < target.num_components; ++ci)
        std::swap(target.comp_info[ci].h_samp_factor, target.comp_info[ci].v_samp_factor);
    // A coefficient that moves across the diagonal must keep its quantization step, so the tables
    // are transposed too. Unused slots are null, and j < i swaps each pair just once.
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
        // The sv literal keeps the closing zero, so five bytes are compared. An APP0 segment with
        // another tag is still copied.
        if (target.write_JFIF_header && marker->marker == JPEG_APP0 && payloadStartsWith(*marker, "JFIF\0"sv))
            continue;
        if (target.write_Adobe_marker && marker->marker == JPEG_APP0 + 14 && payloadStartsWith(*marker, "Adobe"sv))
            continue;
        jpeg_write_marker(&target, marker->marker, marker->data, marker->data_length);
    }
}

std::vector<std::uint8_t> transformEncoded(const std::vector<std::uint8_t>& bytes, const Turn& turn) {
    JPEGDecompressor source;
    jpeg_decompress_struct& in = source.info();
    source.Run([&] {
        // Has to precede reading the header, which is when these segments are met. A segment's
        // length field has 16 bits, so the limit of 0xFFFF cuts none short.
        jpeg_save_markers(&in, JPEG_COM, 0xFFFF);
        for (int n = 0; n < 16; ++n) jpeg_save_markers(&in, JPEG_APP0 + n, 0xFFFF);
    });
    source.OpenHeader(bytes);
    const TurnPlan plan = planTurn(in, turn);

    // The result's arrays are requested before the source's coefficients are
    // read, so that the library allocates all of them in one go.
    std::vector<jvirt_barray_ptr> targetArrays(plan.components.size());
    jvirt_barray_ptr* sourceArrays = nullptr;
    source.Run([&] {
        for (std::size_t ci = 0; ci < plan.components.size(); ++ci) {
            const ComponentPlan& component = plan.components[ci];
            // The last argument is the number of block rows accessed at a time: the library takes
            // one MCU row of a component per access when it writes the file.
            targetArrays[ci] =
                in.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&in), JPOOL_IMAGE, FALSE, component.columns,
                                            component.rows, static_cast<JDIMENSION>(component.vSampling));
        }
        sourceArrays = jpeg_read_coefficients(&in);
    });
    // A cut-off or corrupt file decodes with grey or garbled blocks; turned
    // and written back whole, it would hide its damage for good.
    source.RefuseDamagedData();

    Compressor target;
    jpeg_compress_struct& out = target.info();
    target.Run([&] {
        target.writeToMemory();
        jpeg_copy_critical_parameters(&in, &out);
        out.image_width = plan.width;
        out.image_height = plan.height;
        if (turn.transpose) transposeParameters(out);
        // Starts the file and notes the arrays without reading their blocks yet. Markers can
        // therefore be written next, and the blocks may be filled in afterwards, up to
        // jpeg_finish_compress.
        jpeg_write_coefficients(&out, targetArrays.data());
        copySavedMarkers(in, out);
    });
    const BlockMaps maps = makeBlockMaps(turn);
    source.Run([&] {
        for (std::size_t ci = 0; ci < plan.components.size(); ++ci)
            turnComponent(in, sourceArrays[ci], targetArrays[ci], plan.components[ci], turn.transpose, maps);
    });
    // Here the blocks are read and entropy-coded. The target arrays belong to the source's image
    // pool, which jpeg_finish_decompress releases, so the target must finish first.
    target.Run([&] { jpeg_finish_compress(&out); });
    source.Run([&] { jpeg_finish_decompress(&in); });
    return target.output();
}

}  // namespace

TJPEGImage::HeaderFacts TJPEGImage::readHeader(const std::vector<std::uint8_t>& bytes) {
    JPEGDecompressor decompressor;
    decompressor.OpenHeader(bytes);
    const jpeg_decompress_struct& info = decompressor.info();
    return {static_cast<int>(info.image_width),
            static_cast<int>(info.image_height),
            DCTSIZE * info.max_h_samp_factor,
            DCTSIZE * info.max_v_samp_factor,
            info.num_components == 1,
            decompressor.IsCmyk(),
            info.progressive_mode != FALSE};
}

void TJPEGImage::LoadJpegFile(const std::string& path) {
    std::vector<std::uint8_t> bytes = RegularFile::readWhole(path);
    const HeaderFacts header = readHeader(bytes);
    // Whatever can fail, reading the file and parsing its header, is done by now; nothing of the
    // old image is touched before this point.
    encoded_ = std::move(bytes);
    header_ = header;
    picture_.reset();
}

int TJPEGImage::Width() const { return picture_ ? picture_->width() : header_.width; }

int TJPEGImage::Height() const { return picture_ ? picture_->height() : header_.height; }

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

// Nothing is kept from the decoding: without a held picture, each call decodes the bytes from the
// top again.
std::unique_ptr<RowSource> TJPEGImage::Rows() const {
    if (picture_) return std::make_unique<PictureRows>(*picture_);
    return std::make_unique<DecodedRows>(encoded_, fastDecode_);
}

void TJPEGImage::DrawScaled(Picture& canvas, const Rect& rect) { canvas.drawScaled(*Rows(), rect); }

// The copy is complete before any member changes, so an image may be given its own Pixels().
void TJPEGImage::TakePicture(const Picture& picture) { TakePicture(Picture(picture)); }

void TJPEGImage::TakePicture(Picture&& picture) {
    picture_ = std::move(picture);
    // Left in place, the old bytes would make ensureEncoded return at once, and a save would write
    // the previous image.
    encoded_ = {};
    header_ = {};
}

// Leaves the picture held beside the new bytes. The quality is read only here, so changing it
// later has no effect until another picture is taken.
void TJPEGImage::ensureEncoded() {
    if (!encoded_.empty()) return;
    // An image that holds nothing encodes as an empty picture, which the
    // library refuses.
    static const Picture nothing;
    const Picture& picture = picture_ ? *picture_ : nothing;
    encoded_ = encodePicture(picture, encodeQuality_);
    header_ = readHeader(encoded_);
}

void TJPEGImage::Encode() {
    ensureEncoded();
    // Dropped only after encoding has succeeded, as it may be the only copy. Later pixel access
    // decodes the bytes, so it returns the pixels as JPEG compression left them.
    picture_.reset();
}

void TJPEGImage::SaveJpegStream(std::ostream& stream) {
    ensureEncoded();
    stream.write(reinterpret_cast<const char*>(encoded_.data()), static_cast<std::streamsize>(encoded_.size()));
    // Streams carry no error number of their own, hence the fixed EIO. A stream that had already
    // failed before the write ends here too.
    if (!stream) throw std::system_error(EIO, std::generic_category(), "cannot write the JPEG data");
}

void TJPEGImage::SaveJpegFile(const std::string& path, const WriteTarget& target) {
    ensureEncoded();
    AtomicFile::writeFile(path, std::string_view(reinterpret_cast<const char*>(encoded_.data()), encoded_.size()),
                          target);
}

void TJPEGImage::TransformLossless(int code) {
    // Checked before ensureEncoded, so an unknown code changes nothing, not even encoding a taken
    // picture.
    if (code < 0 || code >= static_cast<int>(std::size(kTurns)))
        throw std::invalid_argument("unknown lossless transform " + std::to_string(code));
    ensureEncoded();
    std::vector<std::uint8_t> turned = transformEncoded(encoded_, kTurns[code]);
    // Parsed while the old bytes are still held, so a failure leaves them in place. The picture is
    // dropped at the end because it shows the image before the turn.
    const HeaderFacts header = readHeader(turned);
    encoded_ = std::move(turned);
    header_ = header;
    picture_.reset();
}

}  // namespace kavel
