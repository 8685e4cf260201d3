/*
 * Puts its own functions into a libjpeg decompressor's memory manager, so that the coefficient
 * arrays take their memory from ReusedBlocks. The library first requests arrays, which records
 * only their sizes, then realizes them, which takes one block for each, and then accesses rows,
 * which are cleared on demand. Freeing the image pool, destroying the manager or destroying this
 * object gives the blocks back. Other work is forwarded to the saved library functions.
 */
#include "imaging/CoefficientArrays.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <jerror.h>

#include "base/ReusedBlocks.h"

namespace kavel {

// The library finds the object again through the info's client data.
// Errors are raised with ERREXIT, which leaves by a jump, only from frames
// that hold nothing with a destructor.
struct CoefficientArrays::Array {
    bool preZero = false;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rowCount = 0;
    JDIMENSION maxAccess = 0;
    // Rows from this index on have not yet been handed out for writing; access moves it forward.
    JDIMENSION firstUndefinedRow = 0;
    void* block = nullptr;
    std::vector<JBLOCKROW> rows;  // empty until realized

    ~Array() { ReusedBlocks::Give(block); }

    std::size_t rowBytes() const { return std::size_t{blocksPerRow} * sizeof(JBLOCK); }
};

// library_ copies the manager's table before the entries below are replaced, so the callbacks can
// still forward to the originals. info.mem must already be set up.
CoefficientArrays::CoefficientArrays(jpeg_decompress_struct& info) : info_(info), library_(*info.mem) {
    jpeg_memory_mgr& memory = *info.mem;
    memory.request_virt_barray = request;
    memory.realize_virt_arrays = realize;
    memory.access_virt_barray = access;
    memory.free_pool = freePool;
    memory.self_destruct = selfDestruct;
    info.client_data = this;
}

// The library object is destroyed after this object, with its own manager
// again; nothing reaches the arrays on the way.
CoefficientArrays::~CoefficientArrays() {
    releaseAll();
    // The library's self_destruct sets mem to null; then there is no table left to restore.
    if (jpeg_memory_mgr* memory = info_.mem) {
        memory->request_virt_barray = library_.request_virt_barray;
        memory->realize_virt_arrays = library_.realize_virt_arrays;
        memory->access_virt_barray = library_.access_virt_barray;
        memory->free_pool = library_.free_pool;
        memory->self_destruct = library_.self_destruct;
    }
    info_.client_data = nullptr;
}

CoefficientArrays& CoefficientArrays::of(j_common_ptr info) { return *static_cast<CoefficientArrays*>(info->client_data); }

// Turns a failed allocation into null, so no exception travels through the library's C frames;
// request then raises the library's own error.
CoefficientArrays::Array* CoefficientArrays::add(boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows,
                                                 JDIMENSION maxAccess) noexcept {
    try {
        auto array = std::make_unique<Array>();
        array->preZero = preZero != FALSE;
        array->blocksPerRow = blocksPerRow;
        array->rowCount = rows;
        array->maxAccess = maxAccess;
        // Held by pointer, so an array keeps its address when arrays_ grows; the library uses that
        // address as its handle.
        arrays_.push_back(std::move(array));
        return arrays_.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

jvirt_barray_ptr CoefficientArrays::request(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                            JDIMENSION rows, JDIMENSION maxAccess) {
    // Arrays live as long as the image, as the library's do.
    if (pool != JPOOL_IMAGE) ERREXIT1(info, JERR_BAD_POOL_ID, pool);
    Array* array = of(info).add(preZero, blocksPerRow, rows, maxAccess);
    if (array == nullptr) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

bool CoefficientArrays::realizeAll() noexcept {
    try {
        for (const std::unique_ptr<Array>& array : arrays_) {
            // Arrays realized by an earlier call keep their block and contents.
            if (array->block != nullptr) continue;
            array->rows.resize(array->rowCount);
            // One block holds all rows back to back. With 100 blocks of 128 bytes per row and 50
            // rows it takes 640,000 bytes, and the row pointers stand 100 blocks apart. Nothing is
            // cleared here; access does that.
            array->block = ReusedBlocks::Take(array->rowBytes() * array->rowCount);
            auto* row = static_cast<JBLOCKROW>(array->block);
            for (JBLOCKROW& start : array->rows) {
                start = row;
                row += array->blocksPerRow;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CoefficientArrays::realize(j_common_ptr info) {
    CoefficientArrays& arrays = of(info);
    // The library's own call realizes its sample arrays.
    arrays.library_.realize_virt_arrays(info);
    if (!arrays.realizeAll()) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

JBLOCKARRAY CoefficientArrays::access(j_common_ptr info, jvirt_barray_ptr handle, JDIMENSION startRow,
                                      JDIMENSION rows, boolean writable) {
    Array& array = *reinterpret_cast<Array*>(handle);
    // Added in 64 bits, so a large startRow cannot wrap around and pass the range test.
    const std::uint64_t endRow = std::uint64_t{startRow} + rows;
    if (endRow > array.rowCount || rows > array.maxAccess || array.block == nullptr)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    if (array.firstUndefinedRow < endRow) {
        // A writer must not skip rows; a reader may read ahead of them.
        if (array.firstUndefinedRow < startRow && writable) ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
        if (!array.preZero && !writable) ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
        // Only rows not yet written are cleared. With firstUndefinedRow 8, startRow 6 and 4 rows,
        // rows 8 and 9 are zeroed while 6 and 7 keep their data. A writer then moves the mark to
        // 10; a reader leaves it, so those rows are cleared again at the next access.
        const JDIMENSION undefinedRow = std::max(array.firstUndefinedRow, startRow);
        if (writable) array.firstUndefinedRow = static_cast<JDIMENSION>(endRow);
        if (array.preZero)
            for (std::uint64_t y = undefinedRow; y < endRow; ++y) std::memset(array.rows[y], 0, array.rowBytes());
    }
    // Element 0 of the result is startRow. The pointers hold until the arrays are released.
    return array.rows.data() + startRow;
}

void CoefficientArrays::releaseAll() noexcept { arrays_.clear(); }

void CoefficientArrays::freePool(j_common_ptr info, int pool) {
    CoefficientArrays& arrays = of(info);
    // Freeing another pool leaves the arrays alone, as they belong to the image pool.
    if (pool == JPOOL_IMAGE) arrays.releaseAll();
    arrays.library_.free_pool(info, pool);
}

void CoefficientArrays::selfDestruct(j_common_ptr info) {
    CoefficientArrays& arrays = of(info);
    arrays.releaseAll();
    arrays.library_.self_destruct(info);
}

}  // namespace kavel
