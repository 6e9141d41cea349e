/* Where the program itself lies, and the catalog folder of its installation. */
#ifndef ZOLB_OWN_LOCATION_H
#define ZOLB_OWN_LOCATION_H

/* The path the program was started by (argv[0]), which the entry gives
 * before anything else runs; kept, not read, until a catalog is looked for. */
void own_location_note_started_as(const char *argv0);

/* The folder `relative` (such as "../share/zolb/nls") from the folder that
 * holds `program`, where `program` is a path with every link already
 * resolved, as /proc/self/exe's link gives it: cut at its last '/' (so that
 * the kernel's " (deleted)" after a removed program's name goes too), joined,
 * and the folder's existence checked once. Allocated with malloc; none when
 * `program` holds no '/' or the folder does not exist. */
char *folder_beside_resolved_program(const char *program, const char *relative);

/* The same for a path that may hold links (AT_EXECFN, argv[0]): the program
 * and the folder are both resolved with realpath, so that a link to the
 * program leads to the folder beside the program it names. */
char *folder_beside_program(const char *program, const char *relative);

/* The catalog folder of the installation this program belongs to: the one
 * beside it when it can tell where it lies, else `configured`. Worked out at
 * the first call; the text stays valid for the whole run. */
const char *installed_catalog_folder(const char *configured, const char *from_bin);

#endif
