# cmake -DOUT=file -P WriteBrokenStream.cmake
# A stream whose version header is -1: no loader accepts it as a patch.
string(ASCII 255 255 255 255 header)
file(WRITE "${OUT}" "${header}")
