// The decoding floor of a gallery run: decodes every JPEG file it is given
// twice with libjpeg-turbo, first in the fast mode the thumbnails use, then
// in the default mode the scaled copies use, into a band of a few rows that
// is reused, so no full picture is ever held. bench/gallery-vs-peers times it.
//
//   kavel_decode_twice FILE...

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

std::vector<unsigned char> fileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Plain C calls only between setjmp and a longjmp, so no C++ frame is jumped over.
bool decode(const std::vector<unsigned char>& bytes, bool fast, std::vector<unsigned char>& band) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    constexpr int kBand = 16;
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    if (band.size() < stride * kBand) band.resize(stride * kBand);
    JSAMPROW rows[kBand];
    for (int i = 0; i < kBand; ++i) rows[i] = band.data() + stride * i;
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, kBand);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned char> band;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<unsigned char> bytes = fileBytes(argv[i]);
        if (!decode(bytes, true, band) || !decode(bytes, false, band)) {
            std::fprintf(stderr, "kavel_decode_twice: cannot decode %s\n", argv[i]);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
