/* The message catalog: finds the catalog file for the language of messages in
 * the catalog folders (NLSPATH's list, or the installation's one folder),
 * loads it into the message table, and answers lookups by set and number with
 * a default. Only one catalog is open at a time. */
#ifndef ZOLB_CATALOG_CATALOG_H
#define ZOLB_CATALOG_CATALOG_H

/* Descriptors that catalog_open returns. */
enum {
    CATALOG_NO_SEARCH = -1, /* a catalog was open already, no language, or no folder */
    CATALOG_NOT_FOUND = 0,  /* no candidate file could be loaded, or LANG is no name */
    CATALOG_LOADED = 1
};

/* Finds and loads the catalog `name` ("zolb"), or loads `name` itself when it
 * holds a backslash (it is then a path). `flag` is accepted and not used.
 * The language LANG is platform_messages_language(); none: no search. The
 * folders are platform_catalog_folders(), each non-empty ';'-separated entry
 * in order; when that gives none, the one folder
 * platform_installed_catalog_folder(), whole (a ';' in it is part of its
 * path); when that gives none too: no search. Candidates, for each folder
 * ENTRY, in order: ENTRY\LANG\name, ENTRY\name.EXT, and when LANG's third
 * character is '-', ENTRY\name.EXT2, where EXT is catalog_lang_extension(LANG)
 * and EXT2 that of LANG's first two characters. A LANG that is no name
 * (platform_is_one_name says no: a path, or "." or "..") is not used: no
 * candidate is tried, and the result is CATALOG_NOT_FOUND. */
int catalog_open(const char *name, int flag);

/* The catalog's text for the key "set.number", or `fallback` when the
 * descriptor is not the open state or the table has no text for the key. */
const char *catalog_get(int descriptor, int set, int number, const char *fallback);

/* Marks the catalog closed. The table keeps its texts. */
void catalog_close(int descriptor);

/* Reads one catalog file into the table: 1 if it opened, 0 if it did not.
 * The loading holds at most CATALOG_LOAD_BOUND bytes (catalog.cpp says why);
 * the line that would pass it is dropped and the rest of the file ignored. */
int catalog_load(const char *path);

/* ".EXT" made from a language value: '.' and at most its first four
 * characters, or the value itself when it is empty or begins with '.'.
 * Each call overwrites the text the previous call returned. */
const char *catalog_lang_extension(const char *lang);

/* Decodes the backslash escapes of a catalog text in place and returns it;
 * none gives none. The result is never longer than the text. */
char *catalog_unescape(char *text);

/* Sets the open state back to its start. Only tests and fuzzers call this. */
void catalog_reset(void);

#endif
