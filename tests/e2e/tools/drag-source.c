/* A drag source as a file manager is one: a small window at the given place whose whole area drags
 * the URIs named on the command line (text/uri-list). It prints "ready" once shown and "ended" when
 * the drag is over, then quits. Usage: drag-source X Y URI... */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static char **uris;

static void give_uris(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info, guint time,
                      gpointer unused) {
  (void)widget, (void)context, (void)info, (void)time, (void)unused;
  gtk_selection_data_set_uris(data, uris);
}

static void ended(GtkWidget *widget, GdkDragContext *context, gpointer unused) {
  (void)widget, (void)context, (void)unused;
  printf("ended\n");
  fflush(stdout);
  gtk_main_quit();
}

static gboolean shown(GtkWidget *widget, GdkEvent *event, gpointer unused) {
  (void)widget, (void)event, (void)unused;
  printf("ready\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    fprintf(stderr, "usage: drag-source X Y URI...\n");
    return 2;
  }
  uris = argv + 3;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
  GtkWidget *area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY | GDK_ACTION_LINK);
  gtk_drag_source_add_uri_targets(area);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(give_uris), NULL);
  g_signal_connect(area, "drag-end", G_CALLBACK(ended), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(shown), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
