/* The installer's progress window: reads lines "PERCENT TEXT" on its standard
 * input and shows the text over a bar filled to the percentage; closes when
 * the input ends. It asks nothing. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>

/* One record lives on main's stack for the whole run and reaches the input callback as its user
   data. `pending` keeps the bytes after the last newline between two callbacks. */
typedef struct {
    GtkWidget *window;
    GtkWidget *label;
    GtkWidget *bar;
    GString *pending;
} Progress;

/* A line of "45 Copying files" sets the fraction to 0.45 and the text to "Copying files". strtol
   moves `end` past the number; when it does not move there was no number, and the line leaves the
   window as it is. */
static void show_line(Progress *p, const char *line) {
    char *end = NULL;
    long percent = strtol(line, &end, 10);
    if (end == line) return;
    while (*end == ' ') ++end;
    /* The bar takes fractions from 0 to 1, so 250 becomes 100 and -5 becomes 0. */
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(p->bar), (double)percent / 100.0);
    gtk_label_set_text(GTK_LABEL(p->label), end);
}

static gboolean on_input(GIOChannel *channel, GIOCondition condition, gpointer data) {
    Progress *p = data;
    (void)condition;
    char buffer[512];
    gsize got = 0;
    GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, NULL);
    if (got > 0) {
        g_string_append_len(p->pending, buffer, (gssize)got);
        char *newline;
        /* One read may bring several lines or only part of one. Each newline found is turned into
           a string end, the line is shown and then erased together with that byte; an unfinished
           tail stays for the next call. */
        while ((newline = memchr(p->pending->str, '\n', p->pending->len)) != NULL) {
            *newline = '\0';
            show_line(p, p->pending->str);
            g_string_erase(p->pending, 0, newline - p->pending->str + 1);
        }
    }
    /* Checked after the bytes are used, so complete lines that came with the last read are still
       shown. Returning FALSE removes the watch. */
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char **argv) {
    /* The checking form returns here when no display can be opened, where gtk_init would end the
       process itself. */
    if (!gtk_init_check(&argc, &argv)) return 1;
    Progress p = {0};
    p.pending = g_string_new(NULL);
    p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(p.window), "Installing Menhirwarden");
    gtk_window_set_default_size(GTK_WINDOW(p.window), 420, -1);
    gtk_window_set_resizable(GTK_WINDOW(p.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(p.window), GTK_WIN_POS_CENTER);
    gtk_window_set_deletable(GTK_WINDOW(p.window), FALSE);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    p.label = gtk_label_new("Installing Menhirwarden");
    gtk_label_set_xalign(GTK_LABEL(p.label), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(p.label), PANGO_ELLIPSIZE_MIDDLE);
    p.bar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(box), p.label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), p.bar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(p.window), box);
    gtk_widget_show_all(p.window);

    GIOChannel *input = g_io_channel_unix_new(0);
    /* A null encoding passes the bytes through unconverted, so a multi-byte character cut by the
       512-byte buffer is simply joined again in `pending`. */
    g_io_channel_set_encoding(input, NULL, NULL);
    /* A read takes what is there: a blocking one would wait for a full buffer
     * and hold the window's drawing up. */
    g_io_channel_set_flags(input, G_IO_FLAG_NONBLOCK, NULL);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, on_input, &p);
    gtk_main();
    g_io_channel_unref(input);
    g_string_free(p.pending, TRUE);
    return 0;
}
