#ifndef ZOLB_FILTER_USAGE_H
#define ZOLB_FILTER_USAGE_H

/* Writes the banner and the usage screen to standard error, in the catalog's
 * language where it has the texts. */
void print_usage(int descriptor);

#endif
