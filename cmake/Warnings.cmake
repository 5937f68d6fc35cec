# vidmill_warnings: warning flags every project target links against.
add_library(vidmill_warnings INTERFACE)
target_compile_options(vidmill_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  -Wformat=2)
