# Writes a C++ source that holds a text file as a NUL-terminated byte array.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedText.cmake
# The array is `extern const char SYMBOL[]` with `extern const int SYMBOL_size` bytes (without the
# terminating NUL).
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n"
    "extern const char ${SYMBOL}[];\nextern const int ${SYMBOL}_size;\n"
    "const char ${SYMBOL}[] = {\n${body}'\\0' };\nconst int ${SYMBOL}_size = ${size};\n")
