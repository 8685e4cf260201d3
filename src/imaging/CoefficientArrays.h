#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace kavel {

// The whole-image coefficient arrays of one decompressor (a progressive
// file's, or those of buffered-image mode), held in blocks the thread keeps
// between images (ReusedBlocks) rather than in memory the library maps
// afresh and zeroes for every image. The arrays behave as the library's own
// do when they fit into memory: rows are zeroed on their first access where
// the decoder asks for that, and an access out of order is an error.
//
// Only for decoding into rows: arrays handed to a compressor (a lossless
// transform) must be the library's, since the compressor reaches them
// through its own memory manager.
class CoefficientArrays {
public:
    // Takes over the requests for coefficient arrays of the library object,
    // which must have been created and must not outlive this object.
    explicit CoefficientArrays(jpeg_decompress_struct& info);
    ~CoefficientArrays();
    CoefficientArrays(const CoefficientArrays&) = delete;
    CoefficientArrays& operator=(const CoefficientArrays&) = delete;

private:
    struct Array;

    static CoefficientArrays& of(j_common_ptr info);
    static jvirt_barray_ptr request(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess);
    static void realize(j_common_ptr info);
    static JBLOCKARRAY access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rows,
                              boolean writable);
    static void freePool(j_common_ptr info, int pool);
    static void selfDestruct(j_common_ptr info);

    Array* add(boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess) noexcept;
    bool realizeAll() noexcept;
    void releaseAll() noexcept;

    jpeg_decompress_struct& info_;
    jpeg_memory_mgr library_;  // the library's manager as it was
    std::vector<std::unique_ptr<Array>> arrays_;
};

}  // namespace kavel
