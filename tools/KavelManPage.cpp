// Writes the manual page kavel(1) at build time, from the option table the
// program itself reads, so the page and --help cannot drift apart.
//   kavel_man_page OUTPUT DATE
#include <fstream>
#include <iostream>

#include "app/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kavel_man_page OUTPUT DATE\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << kavel::ManPage(argv[2]);
    out.close();
    if (!out) {
        std::cerr << "kavel_man_page: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
