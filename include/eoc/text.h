/* Text helpers: dates, hexadecimal and MAC texts, trimming. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* Returns the local date as the number YYYYMMDD; `out`, unless NULL, gets its 8 digits without a terminator. */
int get_local_date(char* out);

/* Returns the local time as the number HHMMSS; `out`, unless NULL, gets its 6 digits without a terminator. */
int get_local_time(char* out);

/* Removes every character that is not a hexadecimal digit. */
void hu_format_hex_str(char* text);

/* Turns each pair of hexadecimal digits into a byte; an odd last character is ignored. */
void hu_str_2_hex(const char* text, uint8_t* out);

/* Turns the hexadecimal digits among the first 127 characters into bytes; returns how many (at most 63). */
int hu_mac_addr_str_2_hex(const char* text, uint8_t* out);

/* Writes the bytes as terminated lower-case pairs joined by colons; returns the text's length. */
int hu_mac_addr_hex_2_str(const uint8_t* bytes, int count, char* out);

/* Writes 2 * count upper-case hexadecimal digits without a terminator. */
void hu_hex_2_str(const uint8_t* bytes, int count, char* out);

/*
 * Remove blanks, tabs, line feeds and carriage returns in place, from the start, the end or both, and return `text`.
 * The left trim leaves a text that holds nothing else unchanged.
 */
char* left_trim(char* text);
char* right_trim(char* text);
char* str_trim(char* text);
char* utl_left_trim(char* text);
char* utl_right_trim(char* text);
char* utl_str_trim(char* text);

EOC_END_EXPORTS
