# cmake -DIN=FILE -DOUT=FILE -P crlf_text.cmake: copies a text file with every
# line ended by CR LF, as a Windows text file is, whatever ends it had.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
